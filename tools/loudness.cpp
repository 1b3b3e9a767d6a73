/*
 * Measures a mono sound as the two-channel file it will become, and scales it to a requested
 * loudness. Scaling measures first, refuses silence or a peak above the ceiling, and only then
 * touches the samples, so a refused sound is left unchanged. One gain for all samples moves
 * loudness and true peak by the same number of decibels, which lets the new peak be predicted
 * without a second measurement.
 */
#include "loudness.h"

#include "render_options.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

namespace skyhum::render
{
namespace
{
constexpr unsigned channels = 2;
// Frames handed to the meter at a time: its stereo copy stays small
// however long the file.
constexpr size_t chunkFrames = 1 << 15;

struct MeterFree
{
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

double decibels(double linear)
{
    return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

std::string oneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}
} // namespace

Loudness measureLoudness(const std::vector<float>& samples, int repeats, int rate)
{
    std::unique_ptr<ebur128_state, MeterFree> meter(
        ebur128_init(channels, static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!meter)
        throw std::runtime_error("cannot measure the loudness at " + std::to_string(rate) + " frames per second");
    std::vector<float> stereo(channels * chunkFrames);
    // The meter keeps its state between calls, so chunks and repeats are heard as one unbroken
    // file, joins included. 70000 samples go in as 32768, 32768 and 4464 frames.
    for (int r = 0; r < repeats; r++)
        for (size_t start = 0; start < samples.size(); start += chunkFrames)
        {
            const size_t frames = std::min(chunkFrames, samples.size() - start);
            for (size_t i = 0; i < frames; i++)
                stereo[channels * i] = stereo[channels * i + 1] = samples[start + i];
            if (ebur128_add_frames_float(meter.get(), stereo.data(), frames) != EBUR128_SUCCESS)
                throw std::runtime_error("the loudness meter failed");
        }
    double integrated = 0.0;
    if (ebur128_loudness_global(meter.get(), &integrated) != EBUR128_SUCCESS)
        throw std::runtime_error("the loudness meter failed");
    double peak = 0.0;
    for (unsigned c = 0; c < channels; c++)
    {
        double channelPeak = 0.0;
        if (ebur128_true_peak(meter.get(), c, &channelPeak) != EBUR128_SUCCESS)
            throw std::runtime_error("the loudness meter failed");
        // Peaks are still linear here; the larger one is turned into decibels at the end.
        peak = std::max(peak, channelPeak);
    }
    return {integrated, decibels(peak)};
}

void scaleToLoudness(std::vector<float>& samples, int repeats, int rate, double target)
{
    const Loudness measured = measureLoudness(samples, repeats, rate);
    if (!std::isfinite(measured.integrated))
        throw UsageError("--loudness " + oneDecimal(target) + ": the sound is silent, it has no loudness to scale");
    const double change = target - measured.integrated;
    if (measured.truePeak + change > truePeakCeiling)
    {
        // At -20 LUFS with a peak of -6 dBFS, the most is -20 - 1 + 6 = -15 LUFS. The message
        // rounds downward, so -15.04 is shown as -15.1; -15.0 would be refused if the user then
        // asked for it.
        const double most = measured.integrated + truePeakCeiling - measured.truePeak;
        throw UsageError("--loudness " + oneDecimal(target) + " would put the true peak at " +
                         oneDecimal(measured.truePeak + change) + " dBFS: this sound allows at most " +
                         oneDecimal(std::floor(most * 10.0) / 10.0) + " LUFS (true peak " +
                         oneDecimal(truePeakCeiling) + " dBFS)");
    }
    // Decibels of amplitude, hence the 20: a change of +6 gives a gain of about 2.
    const auto gain = static_cast<float>(std::pow(10.0, change / 20.0));
    for (float& s : samples)
        s *= gain;
}
} // namespace skyhum::render
