// Show control: a controller drives every control with /skyhum/... messages
// and reads the state back, over the program's real OSC server. Run in a
// network namespace of its own (the program binds UDP 7770).
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"
#include "data/data_set.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using skyhum::core::ShowState;

namespace
{
// The name of the set the program plays by default, from its manifest.
const std::string shippedSetName =
    skyhum::data::describeDefaultDataSet(std::filesystem::path(SKYHUM_PROGRAM).parent_path() / "CMB_Data").name;

// Whether the state holds `v`, to float rounding.
bool sameValues(const ShowState& s, const Values& v)
{
    // The tolerance is 1e-6 for wanted values up to 1 and grows with them above that, to about
    // 0.003 at 2999. It stays far below a slider's step, so an unsnapped 1.23456 does not pass for
    // 1.235.
    const auto same = [](float a, float b) { return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(b)); };
    return same(s.master, v.master) && same(s.config, v.config) && same(s.position, v.position) &&
           same(s.peakWidth, v.peakWidth) && same(s.bandLow, v.bandLow) && same(s.bandHigh, v.bandHigh);
}

// The state after start-up.
const Values initial{0.5f, 1.0f, 0.0f, 0.7f, 40.0f, 2999.0f};

// Waits until the program reports `expected`; explains the last state when not.
::testing::AssertionResult reports(OscController& controller, const Values& expected)
{
    // At the timeout this can still hand back the last state that came, one that does not match.
    // An empty result therefore means no reply at all, and the values are compared again below to
    // tell the two failures apart.
    const auto state = controller.waitForState([&](const ShowState& s) { return sameValues(s, expected); }, 10s);
    if (!state)
        return ::testing::AssertionFailure() << "no state reply";
    if (!sameValues(*state, expected))
        return ::testing::AssertionFailure() << "state " << valuesOf(*state) << "\nwanted " << expected;
    return ::testing::AssertionSuccess();
}
} // namespace

// Sends one message per row and checks three things after it: the trace line, the full state read
// back, and that the program printed nothing else besides state traces.
TEST(ShowControl, EveryControlMovesThroughItsSliderAndReadsBack)
{
    SkyhumSession session;
    OscController controller;
    ASSERT_TRUE(reports(controller, initial));

    // `trace` is the whole line the program prints, with the value as it arrived; `after` is the
    // full state wanted, so a message that also moved another control fails its row.
    struct Case
    {
        std::string path, types;
        std::vector<std::string> args;
        std::string trace;
        Values after;
    };
    // The rows build on one another: each `after` carries the values left by the rows above, so a
    // row put in, moved or taken out changes those below. The trace shows the value before
    // snapping, and int and double arguments appear as floats too: "i" 3 gives f:3.000000, and
    // 200.4 gives f:200.399994 while the band's end lands on 200.
    const std::vector<Case> cases{
        {"/skyhum/master", "f", {"0.25"}, "/skyhum/master <- f:0.250000 \n", {0.25f, 1, 0, 0.7f, 40, 2999}},
        // Each slider snaps to its step.
        {"/skyhum/master", "f", {"0.333"}, "/skyhum/master <- f:0.333000 \n", {0.33f, 1, 0, 0.7f, 40, 2999}},
        {"/skyhum/config", "i", {"3"}, "/skyhum/config <- f:3.000000 \n", {0.33f, 3, 0, 0.7f, 40, 2999}},
        {"/skyhum/config", "f", {"4.4"}, "/skyhum/config <- f:4.400000 \n", {0.33f, 4, 0, 0.7f, 40, 2999}},
        {"/skyhum/position", "f", {"1.23456"}, "/skyhum/position <- f:1.234560 \n",
         {0.33f, 4, 1.235f, 0.7f, 40, 2999}},
        {"/skyhum/position", "d", {"0.5"}, "/skyhum/position <- f:0.500000 \n", {0.33f, 4, 0.5f, 0.7f, 40, 2999}},
        {"/skyhum/peakwidth", "f", {"0.25"}, "/skyhum/peakwidth <- f:0.250000 \n",
         {0.33f, 4, 0.5f, 0.25f, 40, 2999}},
        {"/skyhum/band", "ff", {"100", "200.4"}, "/skyhum/band <- f:100.000000 f:200.399994 \n",
         {0.33f, 4, 0.5f, 0.25f, 100, 200}},
        {"/skyhum/band", "ii", {"300", "300"}, "/skyhum/band <- f:300.000000 f:300.000000 \n",
         {0.33f, 4, 0.5f, 0.25f, 300, 300}},
        {"/skyhum/band", "ii", {"40", "2999"}, "/skyhum/band <- f:40.000000 f:2999.000000 \n",
         {0.33f, 4, 0.5f, 0.25f, 40, 2999}},
        // The original two, with a slash and the one value they use: the
        // configuration is truncated, as "omegaVac" does.
        {"/omegaB_DM", "f", {"1.4"}, "/omegaB_DM <- f:1.400000 \n", {0.33f, 4, 1.4f, 0.25f, 40, 2999}},
        {"/omegaVac", "f", {"2.9"}, "/omegaVac <- f:2.900000 \n", {0.33f, 2, 1.4f, 0.25f, 40, 2999}},
        {"/omegaVac", "i", {"5"}, "/omegaVac <- f:5.000000 \n", {0.33f, 5, 1.4f, 0.25f, 40, 2999}},
    };

    // Start-up text is taken as the baseline, and the rows add their traces to it. State traces
    // are filtered out on both sides of the comparison.
    std::string expectedOutput = withoutStateTraces(session.process().stdoutText());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path + " " + c.types);
        controller.send(c.path, c.types, c.args);
        expectedOutput += c.trace;
        // Fatal, because later rows start from the values this one sets.
        ASSERT_TRUE(session.process().waitForStdout(c.trace, 5s));
        EXPECT_TRUE(reports(controller, c.after));
        // Comparing the whole output, not just searching it, also catches a trace printed twice or
        // an extra line.
        EXPECT_EQ(withoutStateTraces(session.process().stdoutText()), expectedOutput);
    }

    // None of the rows may have started the sound or changed the data set.
    const auto state = controller.state();
    ASSERT_TRUE(state.has_value());
    EXPECT_FALSE(state->playing);
    EXPECT_EQ(state->dataSet, shippedSetName);
    // The reply comes from the port the controller sends to.
    const auto reply = controller.waitFor([](const auto& r) { return r.path == "/skyhum/state"; }, 1s);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->fromPort, "7770");
}

// Follows the sound itself as well as the reported flag: the recording is compared with the loop
// the engine replica computes for configuration 2 at position 1.5, scaled by the gain for master
// 0.8.
TEST(ShowControl, PlayAndStopDoWhatTheButtonsDo)
{
    SkyhumSession session;
    OscController controller;
    controller.send("/skyhum/master", "f", {"0.8"});
    controller.send("/skyhum/config", "i", {"2"});
    controller.send("/skyhum/position", "f", {"1.5"});
    controller.send("/skyhum/play");
    // A message without arguments is traced with nothing after the arrow but a space.
    ASSERT_TRUE(session.process().waitForStdout("/skyhum/play <- \n", 5s));
    const auto playing = controller.waitForState([](const ShowState& s) { return s.playing; }, 10s);
    ASSERT_TRUE(playing && playing->playing);
    // Play came last, so it found the values sent before it in place.
    EXPECT_FLOAT_EQ(playing->master, 0.8f);
    EXPECT_FLOAT_EQ(playing->config, 2.0f);
    EXPECT_FLOAT_EQ(playing->position, 1.5f);
    EXPECT_TRUE(playsLoop(record(1500ms), programEngine().loop(2, 1.5f), gainOf(0.8)));

    controller.send("/skyhum/stop");
    const auto stopped = controller.waitForState([](const ShowState& s) { return !s.playing; }, 10s);
    ASSERT_TRUE(stopped && !stopped->playing);
    // Recording starts once the state reports stopped, so the tail of the loop is not expected in
    // it.
    const auto quiet = record(800ms);
    // An empty recording would let the loop below pass without checking a single sample.
    ASSERT_FALSE(quiet.empty());
    for (float sample : quiet)
        ASSERT_EQ(sample, 0.0f);

    // Play again, as the button does, resumes the loop.
    controller.send("/skyhum/play");
    ASSERT_TRUE(controller.waitForState([](const ShowState& s) { return s.playing; }, 10s)->playing);
    EXPECT_TRUE(playsLoop(record(1500ms), programEngine().loop(2, 1.5f), gainOf(0.8)));
    // Closing the window must also end the program with a successful status, here while the loop
    // is still playing.
    const auto status = session.close();
    EXPECT_TRUE(status.succeeded()) << status.describe();
}

// Covers the subscription from both ends: updates arrive for a change made by hand in the window,
// and the program holds eight subscribers at a time.
TEST(ShowControl, ASubscriberSeesTheMasterSliderMovedByTheMouse)
{
    SkyhumSession session;
    OscController controller;
    controller.send("/skyhum/subscribe");
    // Subscribing is answered with the current state at once, before anything changes; 0.5 is the
    // master's start value.
    const auto first = controller.waitFor([](const auto& r) { return r.path == "/skyhum/state"; }, 10s);
    ASSERT_TRUE(first.has_value());
    EXPECT_FLOAT_EQ(first->state.master, 0.5f);

    // Drag the knob of the vertical master slider to its top.
    const auto& slider = panel::masterSlider;
    // The drag starts at the slider's centre, where the knob rests at 0.5, and ends 20 pixels
    // above the top edge, so that the value reaches exactly 1 and can be compared with ==.
    TestServers::get().desktop.drag(session.panelArea(), slider.centreX(), slider.centreY(), slider.centreX(),
                                    slider.y - 20);
    // Updates for points along the drag may come first; the condition passes over them.
    const auto moved = controller.waitFor(
        [](const auto& r) { return r.path == "/skyhum/state" && r.state.master == 1.0f; }, 10s);
    ASSERT_TRUE(moved.has_value()) << "no update with the master slider at the top; updates: "
                                   << controller.received().size();
    EXPECT_EQ(moved->fromPort, "7770");

    // Every update is a full state.
    for (const auto& r : controller.received())
    {
        EXPECT_EQ(r.path, "/skyhum/state");
        EXPECT_EQ(r.state.dataSet, shippedSetName);
    }

    // Seven more controllers find room, a ninth does not.
    std::vector<std::unique_ptr<OscController>> others;
    // With `controller` still subscribed, these eight bring the count to nine, one more than there
    // is room for.
    for (int n = 0; n < 8; n++)
    {
        others.push_back(std::make_unique<OscController>());
        others.back()->send("/skyhum/subscribe");
    }
    for (int n = 0; n < 7; n++)
        EXPECT_TRUE(others[static_cast<std::size_t>(n)]->waitFor(
            [](const auto& r) { return r.path == "/skyhum/state"; }, 10s))
            << n;
    // Accepts whatever is not a state, so that an unexpected address shows up in the check below
    // instead of as a timeout.
    const auto refused = others.back()->waitFor([](const auto& r) { return r.path != "/skyhum/state"; }, 10s);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->path, "/skyhum/error");
    EXPECT_NE(refused->text.find("at most 8"), std::string::npos) << refused->text;

    // One leaves; now the ninth gets in.
    controller.send("/skyhum/unsubscribe");
    // The two controllers send from different sockets, and UDP keeps no order between those.
    // Waiting for the trace makes sure the unsubscribe has arrived before the ninth asks again.
    ASSERT_TRUE(session.process().waitForStdout("/skyhum/unsubscribe <- \n", 5s));
    // Skips the refusal received earlier. The condition below takes any message, so the first new
    // one has to be the state.
    const std::size_t before = others.back()->received().size();
    others.back()->send("/skyhum/subscribe");
    const auto admitted = others.back()->waitFor([](const auto&) { return true; }, 10s, before);
    ASSERT_TRUE(admitted.has_value());
    EXPECT_EQ(admitted->path, "/skyhum/state");
}

// The request comes from a short-lived oscsend process, so the answer must go to the port given as
// an int argument rather than to the sender's.
TEST(ShowControl, ARequestCanNameThePortToAnswer)
{
    SkyhumSession session;
    OscController listener; // like oscdump: receives, sends nothing
    const std::string port = std::to_string(listener.port());
    // Each call is a process of its own that has ended by the time the lambda returns. The lambda
    // returns void, as ASSERT_TRUE requires.
    const auto oscsend = [](const std::vector<std::string>& message) {
        std::vector<std::string> argv{"oscsend", "localhost", "7770"};
        argv.insert(argv.end(), message.begin(), message.end());
        const auto result = rig::runCommand(argv, rig::currentEnvironment(), 10s);
        ASSERT_TRUE(result.succeeded()) << result.err;
    };

    oscsend({"/skyhum/state", "i", port});
    // A port is traced as an int, unlike the control values, which are traced as floats.
    ASSERT_TRUE(session.process().waitForStdout("/skyhum/state <- i:" + port + " \n", 5s));
    const auto reply = listener.waitFor([](const auto& r) { return r.path == "/skyhum/state"; }, 10s);
    ASSERT_TRUE(reply.has_value());
    EXPECT_FLOAT_EQ(reply->state.master, 0.5f);

    // The subscription keeps the named port: the master change comes from another process, yet its
    // update reaches the listener.
    oscsend({"/skyhum/subscribe", "i", port});
    oscsend({"/skyhum/master", "f", "0.75"});
    EXPECT_TRUE(listener.waitFor([](const auto& r) { return r.state.master == 0.75f; }, 10s));

    // UDP ports end at 65535, so 70000 is turned down with a line on stderr that names the address
    // and the value.
    oscsend({"/skyhum/state", "i", "70000"});
    EXPECT_TRUE(session.process().waitForStderr("skyhum: /skyhum/state ignored: 70000 is not a UDP port\n", 5s))
        << session.process().stderrText();
}
