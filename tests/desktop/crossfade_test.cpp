// Where the loop that plays changes, --crossfade fades from the old loop
// to the new one: across changes of configuration, the recording steps
// from one sample to the next no further than the loops themselves do,
// where without it each change is a click.
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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

// The same in a recording's first channel, between sounding frames only: a
// dropout under load is the sound server's silence, not a step of the
// sound.
double largestStep(const std::vector<float>& interleaved, int channels)
{
    double largest = 0.0;
    for (std::size_t f = channels; f < interleaved.size(); f += channels)
    {
        const float before = interleaved[f - channels];
        const float now = interleaved[f];
        if (before != 0.0f && now != 0.0f)
            largest = std::max(largest, static_cast<double>(std::fabs(now - before)));
    }
    return largest;
}
} // namespace

TEST(CrossfadeDesktop, ConfigurationChangesStepNoFurtherThanTheLoopsWithACrossfadeAndClickWithout)
{
    std::vector<std::vector<double>> loops;
    double loopsOwn = 0.0;
    for (int configuration = 1; configuration <= 5; configuration++)
    {
        loops.push_back(renderedLoop({"--config", std::to_string(configuration)}));
        loopsOwn = std::max(loopsOwn, largestStep(loops.back()));
    }

    for (const bool fades : {true, false})
    {
        SCOPED_TRACE(fades ? "--crossfade 20" : "at once");
        SkyhumSession session(fades ? std::vector<std::string>{"--crossfade", "20"} : std::vector<std::string>{});
        OscController controller;
        controller.send("/skyhum/play");
        ASSERT_TRUE(comesToPlay(loops[0], 1.0));

        rig::Recorder recorder(testSoundServer());
        for (const int configuration : {2, 3, 4, 5, 1})
        {
            controller.send("/skyhum/config", "f", {std::to_string(configuration)});
            const auto state = controller.waitForState(
                [&](const auto& s) { return s.config == static_cast<float>(configuration); }, 30s);
            ASSERT_TRUE(state);
            // A third of a second of each, heard whole before the next.
            ASSERT_TRUE(recorder.waitForFrames(recorder.frames() + 2000, 30s));
        }
        ASSERT_TRUE(comesToPlay(loops[0], 1.0)) << "the last change plays its loop, sample for sample";
        ASSERT_TRUE(recorder.waitForFrames(recorder.frames() + 500, 30s));
        recorder.stop();

        const double heard = largestStep(recorder.samples(), recorder.channels());
        RecordProperty(fades ? "largest_step_with_crossfade" : "largest_step_at_once", std::to_string(heard));
        if (fades)
            EXPECT_LE(heard, loopsOwn) << "inside the loops: " << loopsOwn;
        else
            EXPECT_GT(heard, loopsOwn) << "a change at once is a step larger than the loops'";
        EXPECT_TRUE(session.close().succeeded());
    }
}
