// A universe played alone, its knobs turned over the network while it
// plays: each move fades to the new universe's loop over exactly 120
// frames with no step larger than the two loops' own, and once the knobs
// stop the sound is, sample for sample, the loop skyhum-render writes for
// where they stand. Also with the smallest buffers a user is likely to ask
// for.
#include "loop_stretches.h"
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include "core/universe_knobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
constexpr std::size_t crossfadeFrames = 120;

// A number as a float carries it over OSC, written so that it reads back as
// that float's exact value: what the program turns the knob to.
std::string asSent(float value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
    return text;
}

struct Move
{
    const char* knob;
    float value;
};
} // namespace

TEST(UniverseLive, KnobsTurnedOverTheNetworkFadeToEachUniverseAndEndOnItsRenderedLoop)
{
    const std::string start = "omega_b=0.022";
    const std::vector<Move> moves{{"omega_b", 0.026f}, {"h", 0.72f}, {"N_eff", 2.5f}, {"A_s", 2.4f}};
    // Each universe the moves reach, as skyhum-render is told it.
    std::vector<std::string> points{start};
    std::vector<std::string> fields{start};
    for (const Move& move : moves)
    {
        const std::string field = std::string(move.knob) + "=" + asSent(move.value);
        const auto same = std::find_if(fields.begin(), fields.end(), [&](const std::string& f) {
            return f.compare(0, std::string(move.knob).size() + 1, std::string(move.knob) + "=") == 0;
        });
        if (same != fields.end())
            *same = field;
        else
            fields.push_back(field);
        std::string point;
        for (const std::string& f : fields)
            point += (point.empty() ? "" : " ") + f;
        points.push_back(point);
    }
    std::vector<std::vector<double>> loops;
    for (const std::string& point : points)
        loops.push_back(renderedLoop({"--universe", point}));

    for (const std::vector<std::string>& buffers : {std::vector<std::string>{}, {"--buffer-frames", "128"}})
    {
        SCOPED_TRACE(buffers.empty() ? "default buffers" : "--buffer-frames 128");
        std::vector<std::string> command{SKYHUM_PROGRAM, "--universe", start, "--quiet"};
        command.insert(command.end(), buffers.begin(), buffers.end());
        rig::Process app(command, SkyhumSession::defaultEnvironment());
        const auto window = TestServers::get().desktop.findWindow("Skyhum - " + start, 30s);
        ASSERT_TRUE(window) << app.stderrText();
        OscController controller;
        controller.send("/skyhum/play");
        ASSERT_TRUE(comesToPlay(loops[0], 1.0));

        rig::Recorder recorder(testSoundServer());
        for (const Move& move : moves)
        {
            // Two thirds of a second of each universe, so that each loop
            // plays for a stretch of its own between the fades.
            ASSERT_TRUE(recorder.waitForFrames(recorder.frames() + 4000, 30s));
            controller.send(std::string("/skyhum/universe/") + move.knob, "f", {asSent(move.value)});
            const std::size_t knob = skyhum::core::knobNamed(move.knob);
            ASSERT_TRUE(controller.waitForUniverse([&](const auto& values) { return values[knob] == move.value; },
                                                   30s));
        }
        ASSERT_TRUE(comesToPlay(loops.back(), 1.0)) << "the last universe plays its rendered loop, sample for sample";
        recorder.stop();
        const std::vector<float> recording = recorder.samples();

        Stretch from{0, 0};
        for (std::size_t step = 0; step < loops.size(); step++)
        {
            SCOPED_TRACE("to " + points[step]);
            const auto stretches = stretchesOf(recording, recorder.channels(), loops[step]);
            const auto to = std::find_if(stretches.begin(), stretches.end(),
                                         [&](const Stretch& s) { return step == 0 || s.first > from.last; });
            ASSERT_NE(to, stretches.end()) << "the universe's loop is never heard sample for sample";
            if (step > 0)
            {
                const Change change = changeBetween(recording, recorder.channels(), from, *to);
                const double loopsOwn = std::max(largestStep(loops[step - 1]), largestStep(loops[step]));
                std::printf("move to %s: %zu frames between, largest step %.4f, the loops' own %.4f\n",
                            points[step].c_str(), change.framesBetween, change.largestStep, loopsOwn);
                // The last frame of a crossfade is the new loop alone.
                EXPECT_EQ(change.framesBetween, crossfadeFrames - 1);
                EXPECT_LE(change.largestStep, loopsOwn);
            }
            from = *to;
        }
        TestServers::get().desktop.close(*window);
        const auto status = app.waitFor(20s);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->succeeded()) << status->describe();
    }
}
