#include "progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace skyhum::render
{
namespace
{
// A render whose estimated length passes this gets a progress line.
constexpr double worthShowingSeconds = 1.0;
// The estimate is not trusted before this much has passed.
constexpr double firstEstimateSeconds = 0.2;
// At most this many rewrites a second.
constexpr double refreshSeconds = 0.1;

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}
} // namespace

ProgressLine::ProgressLine(int fd) : fd_(fd), terminal_(isatty(fd) == 1), start_(Clock::now()), lastShown_(start_)
{
}

ProgressLine::~ProgressLine()
{
    finish();
}

void ProgressLine::update(double done)
{
    if (!terminal_ || done <= 0.0)
        return;
    const auto now = Clock::now();
    const double elapsed = seconds(now - start_);
    if (elapsed < firstEstimateSeconds || (shown_ && seconds(now - lastShown_) < refreshSeconds))
        return;
    const double total = elapsed / std::min(done, 1.0);
    if (!shown_ && total <= worthShowingSeconds)
        return;
    const double left = std::max(total - elapsed, 0.0);
    char text[96];
    if (left >= 60.0)
        std::snprintf(text, sizeof text, "\rskyhum-render: %3d%% done, %d min %02d s left ",
                      static_cast<int>(done * 100.0), static_cast<int>(left / 60.0), static_cast<int>(left) % 60);
    else
        std::snprintf(text, sizeof text, "\rskyhum-render: %3d%% done, %d s left        ",
                      static_cast<int>(done * 100.0), static_cast<int>(std::ceil(left)));
    show(text);
    lastShown_ = now;
}

void ProgressLine::finish()
{
    if (!shown_)
        return;
    show("\rskyhum-render: 100% done                          \n");
    shown_ = false;
    terminal_ = false;
}

void ProgressLine::show(const char* text)
{
    // A progress line is a courtesy: a failed write is not the render's failure.
    const ssize_t ignored = write(fd_, text, std::strlen(text));
    (void)ignored;
    shown_ = true;
}
} // namespace skyhum::render
