// Where the loop that plays changes, --crossfade fades from the old loop
// to the new one over exactly its frames (120 for 20 ms), and no step
// between neighbouring samples during the fade is larger than the largest
// inside the two loops; without it each change is at once, from one frame
// to the next, as the program has always played it.
#include "loop_stretches.h"
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace std::chrono_literals;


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
