// Where the loop that plays changes, --crossfade fades from the old loop
// to the new one over exactly its frames (120 for 20 ms), and no step
// between neighbouring samples during the fade is larger than the largest
// inside the two loops; without it each change is at once, from one frame
// to the next, as the program has always played it.
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// The largest step between neighbouring samples of a loop, played as a
// circle.
double largestStep(const std::vector<double>& loop)
{
    double largest = 0.0;
    for (std::size_t t = 0; t < loop.size(); t++)
        largest = std::max(largest, std::fabs(loop[(t + 1) % loop.size()] - loop[t]));
    return largest;
}

// Frames `first` to `last` of a recording where a loop plays sample for
// sample.
struct Stretch
{
    std::size_t first;
    std::size_t last;
};

// Where the recording plays `loop` sample for sample for a sixth of a
// second or more.
// A stretch starts wherever 16 frames follow the loop from some position
// and lasts while the loop goes on; a silent frame (a dropout) pauses it.
std::vector<Stretch> stretchesOf(const std::vector<float>& recording, int channels, const std::vector<double>& loop)
{
    constexpr std::size_t agreeing = 16;
    constexpr std::size_t second = 5996;
    const std::size_t length = loop.size();
    const auto sample = [&](std::size_t frame) { return recording[frame * static_cast<std::size_t>(channels)]; };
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
            frame = last;
            break;
        }
    }
    return found;
}

// What the sound did between the last frame of one loop and the first of
// the next: how many sounding frames neither loop's own (a dropout's
// silence is the sound server's, not the program's), and the largest step
// between neighbouring sounding frames from the old loop's last to the new
// one's first.
struct Change
{
    std::size_t framesBetween = 0;
    double largestStep = 0.0;
};

Change changeBetween(const std::vector<float>& recording, int channels, const Stretch& from, const Stretch& to)
{
    Change change;
    std::size_t previous = from.last;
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
} // namespace

TEST(CrossfadeDesktop, AChangeOfConfigurationFadesOverItsFramesWithoutAStepBeyondTheLoopsOrComesAtOnce)
{
    const std::vector<int> configurations{1, 2, 3, 4, 5, 1};
    std::vector<std::vector<double>> loops(6);
    for (int configuration = 1; configuration <= 5; configuration++)
        loops[static_cast<std::size_t>(configuration)] = renderedLoop({"--config", std::to_string(configuration)});

    for (const int crossfadeFrames : {120, 0})
    {
        SCOPED_TRACE(crossfadeFrames > 0 ? "--crossfade 20" : "at once");
        SkyhumSession session(crossfadeFrames > 0 ? std::vector<std::string>{"--crossfade", "20"}
                                                  : std::vector<std::string>{});
        OscController controller;
        controller.send("/skyhum/play");
        ASSERT_TRUE(comesToPlay(loops[1], 1.0));

        rig::Recorder recorder(testSoundServer());
        for (std::size_t step = 1; step < configurations.size(); step++)
        {
            // Two thirds of a second of each loop: the program takes a
            // change at its next buffer of 1024 frames, so each loop plays
            // for at least three of them.
            ASSERT_TRUE(recorder.waitForFrames(recorder.frames() + 4000, 30s));
            const float configuration = static_cast<float>(configurations[step]);
            controller.send("/skyhum/config", "f", {std::to_string(configurations[step])});
            ASSERT_TRUE(controller.waitForState([&](const auto& s) { return s.config == configuration; }, 30s));
        }
        ASSERT_TRUE(comesToPlay(loops[1], 1.0)) << "the last change plays its loop, sample for sample";
        recorder.stop();
        const std::vector<float> recording = recorder.samples();

        // Each loop from where the one before it was last heard.
        Stretch from{0, 0};
        for (std::size_t step = 0; step < configurations.size(); step++)
        {
            SCOPED_TRACE("to configuration " + std::to_string(configurations[step]));
            const auto& loop = loops[static_cast<std::size_t>(configurations[step])];
            const auto stretches = stretchesOf(recording, recorder.channels(), loop);
            const auto to = std::find_if(stretches.begin(), stretches.end(),
                                         [&](const Stretch& s) { return step == 0 || s.first > from.last; });
            ASSERT_NE(to, stretches.end()) << "the loop is never heard sample for sample";
            if (step > 0)
            {
                const auto& old = loops[static_cast<std::size_t>(configurations[step - 1])];
                const Change change = changeBetween(recording, recorder.channels(), from, *to);
                const double loopsOwn = std::max(largestStep(old), largestStep(loop));
                std::printf("change to %d: %zu frames between, largest step %.4f, the loops' own %.4f\n",
                            configurations[step], change.framesBetween, change.largestStep, loopsOwn);
                if (crossfadeFrames > 0)
                {
                    // The last frame of a crossfade is the new loop alone.
                    EXPECT_EQ(change.framesBetween, static_cast<std::size_t>(crossfadeFrames - 1));
                    EXPECT_LE(change.largestStep, loopsOwn);
                }
                else
                {
                    EXPECT_EQ(change.framesBetween, 0u);
                }
            }
            from = *to;
        }
        EXPECT_TRUE(session.close().succeeded());
    }
}
