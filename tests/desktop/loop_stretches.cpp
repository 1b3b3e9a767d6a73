/*
 * Finds where a recording plays a known loop and measures the sound between two such places.
 * stretchesOf compares samples by exact equality, and changeBetween takes two of its results, in
 * playing order. Both read the first channel only.
 */
#include "loop_stretches.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

double largestStep(const std::vector<double>& loop)
{
    double largest = 0.0;
    // The modulo pairs the last sample with the first: {0, 0.5, 0.2} has steps 0.5, 0.3 and 0.2,
    // so 0.5 is returned. An empty loop gives 0.
    for (std::size_t t = 0; t < loop.size(); t++)
        largest = std::max(largest, std::fabs(loop[(t + 1) % loop.size()] - loop[t]));
    return largest;
}

std::vector<Stretch> stretchesOf(const std::vector<float>& recording, int channels, const std::vector<double>& loop)
{
    constexpr std::size_t agreeing = 16;
    constexpr std::size_t second = 5996;
    const std::size_t length = loop.size();
    const auto sample = [&](std::size_t frame) { return recording[frame * static_cast<std::size_t>(channels)]; };
    // Rounded to float as the recording is, or exact comparison would fail.
    const auto looped = [&](std::size_t position) { return static_cast<float>(loop[position % length]); };
    std::unordered_multimap<float, std::size_t> positions;
    for (std::size_t p = 0; p < length; p++)
        positions.emplace(looped(p), p);

    const std::size_t frames = recording.size() / static_cast<std::size_t>(channels);
    std::vector<Stretch> found;
    for (std::size_t frame = 0; frame + agreeing <= frames; frame++)
    {
        const auto [begin, end] = positions.equal_range(sample(frame));
        for (auto candidate = begin; candidate != end && sample(frame) != 0.0f; ++candidate)
        {
            std::size_t k = 0;
            while (k < agreeing && sample(frame + k) == looped(candidate->second + k))
                k++;
            if (k < agreeing)
                continue;
            std::size_t position = candidate->second;
            std::size_t last = frame;
            // Only a match moves `position` and `last`: after silence the loop must go on where it
            // paused, and trailing silence is not counted.
            for (std::size_t f = frame; f < frames; f++)
            {
                if (sample(f) == looped(position))
                {
                    last = f;
                    position++;
                }
                else if (sample(f) != 0.0f)
                {
                    break;
                }
            }
            if (last - frame + 1 >= second / 6)
                found.push_back({frame, last});
            // Skips what was walked, so stretches never overlap.
            frame = last;
            break;
        }
    }
    return found;
}

Change changeBetween(const std::vector<float>& recording, int channels, const Stretch& from, const Stretch& to)
{
    Change change;
    std::size_t previous = from.last;
    // Includes `to.first` so that the step into the new loop is measured, though framesBetween
    // leaves that frame out. With sounding frames 12 and 13 between 10 and 14, and 11 silent, it
    // counts 2 and measures 10 to 12, 12 to 13 and 13 to 14.
    for (std::size_t frame = from.last + 1; frame <= to.first; frame++)
    {
        const float value = recording[frame * static_cast<std::size_t>(channels)];
        if (value == 0.0f)
            continue;
        change.largestStep = std::max(
            change.largestStep,
            static_cast<double>(std::fabs(value - recording[previous * static_cast<std::size_t>(channels)])));
        change.framesBetween += frame < to.first;
        previous = frame;
    }
    return change;
}
