// The window of a synthesis pass's segments, kept apart so that a test can
// hold it against its shape without running a pass.
#include "segment_window.h"

#include "dimensions.h"

namespace skyhum::engine
{
namespace
{
// The window, worked out once: the same divisions every pass would
// otherwise repeat for all 90 segments. Constant once made.
struct Window
{
    double value[transformLength];
    Window()
    {
        for (int t = 0; t < transformLength; t++)
            value[t] = t <= hop - 1 ? t / static_cast<double>(hop) : 2.0 - t / static_cast<double>(hop);
    }
};
const Window window;
} // namespace

void windowSegment(double* samples)
{
    for (int t = 0; t < transformLength; t++)
        samples[t] *= window.value[t];
}
} // namespace skyhum::engine
