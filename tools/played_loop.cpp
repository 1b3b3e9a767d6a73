#include "played_loop.h"

#include "core/startup.h"
#include "data/manifest.h"
#include "data/model_labels.h"
#include "data/printable_text.h"
#include "engine/engine.h"

#include <algorithm>
#include <cstdio>

namespace skyhum::render
{
// The peak table the start-up prints is no part of a render: it would land
// in the WAV bytes when they go to standard output.
RenderEngine::RenderEngine(const RenderOptions& options, const data::DataSet& set)
    : engine_(core::startEngine(set, played_, nullptr))
{
    core::applyControls(engine_,
                        {options.configuration, options.position, options.bandLow, options.bandHigh, options.peakWidth},
                        played_);
}

void RenderEngine::blend(int configuration, float position)
{
    engine_.blend(configuration, position, played_);
}

float RenderEngine::played(int t, float gain) const
{
    return engine::playedSample(played_.samples[static_cast<size_t>(t)].load(std::memory_order_relaxed), gain);
}

std::vector<float> renderSweep(RenderEngine& engine, const SweepSchedule& schedule)
{
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(schedule.frames()));
    int playPosition = 0;
    for (long b = 0; b < schedule.blocks(); b++)
    {
        const BlockSettings settings = schedule.block(b);
        engine.blend(settings.configuration, settings.position);
        const long length = std::min(sweepBlockFrames, schedule.frames() - b * sweepBlockFrames);
        for (long f = 0; f < length; f++)
        {
            samples.push_back(engine.played(playPosition, settings.gain));
            if (++playPosition == engine::loopLength)
                playPosition = 0;
        }
    }
    return samples;
}

std::vector<float> renderPlayedLoop(const RenderOptions& options, const data::DataSet& set)
{
    const RenderEngine engine(options, set);
    std::vector<float> loop(engine::loopLength);
    for (int t = 0; t < engine::loopLength; t++)
        loop[static_cast<size_t>(t)] = engine.played(t, options.gain);
    return loop;
}

std::string peakTable(const data::DataSet& set)
{
    engine::PlayedLoop played;
    const engine::Engine engine = core::startEngine(set, played, nullptr);
    const engine::PeakTable& peaks = engine.peaks();
    if (set.isDefault)
        return engine::peakTableText(peaks); // exactly as the program prints it

    // A user's set: the same rows, under the set's name and each model's
    // slot and label, and a mark on the models analysed as measured.
    std::string labelled = "set: " + data::printableText(set.name) + "\n";
    char row[128];
    for (int m = 0; m < engine::modelCount; m++)
    {
        const auto& peak = peaks.peak[static_cast<size_t>(m)];
        const auto& width = peaks.width[static_cast<size_t>(m)];
        const std::string label = data::printableText(data::modelLabel(set, m));
        const bool measured = set.files[static_cast<size_t>(m)].measured;
        labelled += "model " + std::to_string(m) + ", " + data::slotName(m) + (measured ? " (measured)" : "") +
                    (label.empty() ? "" : ": ") + label + "\n";
        for (size_t n = 0; n < peak.size() && peak[n] != 0; n++)
        {
            std::snprintf(row, sizeof row, "file %d peak number %zu is %d, bw = %d\n", m, n, peak[n], width[n]);
            labelled += row;
        }
        labelled += "\n\n";
    }
    return labelled;
}
} // namespace skyhum::render
