// A universe played alone, its knobs turned over the network while it
// plays: each move fades to the new universe's loop over exactly 120
// frames with no step larger than the two loops' own, and once the knobs
// stop the sound is, sample for sample, the loop skyhum-render writes for
// where they stand. For the ΛCDM box's seven knobs, also with the smallest
// buffers a user is likely to ask for; for the textbook box's three, with
// a knob stopped where matter runs out.
#include "loop_stretches.h"
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include "core/universe_knobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
constexpr std::size_t crossfadeFrames = 120;

// A number written so that it reads back as exactly that double: for a
// value sent as a float, what the program turns the knob to.
std::string exactly(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

struct Move
{
    const char* knob;
    float sent;
    // Where the knob stops: what was sent, unless a bound stops it first.
    std::optional<double> stops{};

    double heard() const { return stops ? *stops : static_cast<double>(sent); }
};

// The knob's value in a state reply's universe values, of whichever box.
std::optional<float> knobInState(const skyhum::core::ShowState& state, std::size_t knob)
{
    const auto box = skyhum::core::universeKnobTable.at(knob).box;
    const std::size_t place = knob - skyhum::core::knobsOf(box).first;
    if (box == skyhum::core::UniverseBox::lambdaCdm && state.universe)
        return (*state.universe)[place];
    if (box == skyhum::core::UniverseBox::textbook && state.textbook)
        return (*state.textbook)[place];
    return std::nullopt;
}

// Starts the program with the universe `start`, plays it, turns the knobs
// over the network as `moves` say, two thirds of a second apart, and
// checks the recording: every universe the moves reach is heard as
// skyhum-render writes it, one after the other, each reached by a fade of
// 120 frames, the last until the end.
void turnAndListen(const std::string& start, const std::vector<Move>& moves,
                   const std::vector<std::vector<std::string>>& bufferChoices)
{
    // Each universe the moves reach, as skyhum-render is told it.
    std::vector<std::string> points{start};
    std::vector<std::string> fields{start};
    for (const Move& move : moves)
    {
        const std::string field = std::string(move.knob) + "=" + exactly(move.heard());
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

    for (const std::vector<std::string>& buffers : bufferChoices)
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
            controller.send(std::string("/skyhum/universe/") + move.knob, "f", {exactly(move.sent)});
            const std::size_t knob = skyhum::core::knobNamed(move.knob);
            const float heard = static_cast<float>(move.heard());
            ASSERT_TRUE(controller.waitForWholeState(
                [&](const skyhum::core::ShowState& s) { return knobInState(s, knob) == heard; }, 30s))
                << move.knob;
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
} // namespace

TEST(UniverseLive, KnobsTurnedOverTheNetworkFadeToEachUniverseAndEndOnItsRenderedLoop)
{
    turnAndListen("omega_b=0.022", {{"omega_b", 0.026f}, {"h", 0.72f}, {"N_eff", 2.5f}, {"A_s", 2.4f}},
                  {{}, {"--buffer-frames", "128"}});
}

// The textbook box's three: curvature, dark energy, the baryons' share, and
// dark energy again, past where Ω_k = 0.05 leaves matter its least (Ω_m =
// 1 − Ω_Λ − Ω_k ≥ 0.1): it stops there, and the recording ends on the loop
// skyhum-render writes for that point.
TEST(UniverseLive, TheTextbookKnobsTurnedOverTheNetworkEndOnTheRenderedLoop)
{
    constexpr float curvature = 0.05f;
    const double leftForDarkEnergy = 1.0 - static_cast<double>(curvature) - 0.1;
    turnAndListen("Omega_Lambda=0.7",
                  {{"Omega_k", curvature}, {"Omega_Lambda", 0.6f}, {"f_b", 0.2f}, {"Omega_Lambda", 0.9f, leftForDarkEnergy}},
                  {{}});
}
