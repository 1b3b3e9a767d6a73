// The peak table `skyhum-render --peaks` prints, in the engine's one format
// of its rows.
#include "peak_listing.h"

#include "core/startup.h"
#include "data/manifest.h"
#include "data/model_labels.h"
#include "data/printable_text.h"
#include "engine/engine.h"

namespace skyhum::render
{
std::string peakTable(const data::DataSet& set)
{
    engine::PlayedLoop played;
    const engine::Engine engine = core::startEngine(set, played, nullptr);
    const engine::PeakTable& peaks = engine.peaks();
    // The shipped set's and one universe's exactly as the program prints them.
    if (set.isDefault || set.oneUniverse)
        return core::peakTableText(set, peaks);

    // A user's set: the same rows, under the set's name and each model's
    // slot and label, and a mark on the models analysed as measured.
    std::string labelled = "set: " + data::printableText(set.name) + "\n";
    for (int m = 0; m < engine::modelCount; m++)
    {
        const std::string label = data::printableText(data::modelLabel(set, m));
        const bool measured = set.files[static_cast<size_t>(m)].measured;
        labelled += "model " + std::to_string(m) + ", " + data::slotName(m) + (measured ? " (measured)" : "") +
                    (label.empty() ? "" : ": ") + label + "\n";
        labelled += engine::modelPeakText(peaks, m);
    }
    return labelled;
}
} // namespace skyhum::render
