// Remote control: another program moves the two model sliders over OSC, with
// liblo's own oscsend (and, for floods, liblo in this process) as the peer.
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace
{
// Runs the oscsend command with `message` as path, type string and argument texts, in that order.
// It returns once oscsend has exited, which says nothing about whether the program has handled the
// datagram. The assertion ends only this function, so after a failure the calling test goes on
// with the failure recorded.
void oscsend(const std::vector<std::string>& message)
{
    std::vector<std::string> argv{"oscsend", "localhost", "7770"};
    argv.insert(argv.end(), message.begin(), message.end());
    const auto result = rig::runCommand(argv, rig::currentEnvironment(), 10s);
    ASSERT_TRUE(result.succeeded()) << result.err;
}

// `part` must not be empty: the search would then find the same place for ever.
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // Each search starts behind the last match, so matches do not overlap: "aa" is found twice in
    // "aaaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        n++;
    return n;
}

// Waits until the program's stdout holds `count` occurrences of `trace`. A
// flood goes out in bursts that a socket's default receive buffer holds, each
// after the program has traced the one before: UDP drops what a starved
// reader has no room for, and a loaded machine may starve it for a while.
bool waitForTraces(const rig::Process& process, const std::string& trace, std::size_t count,
                   rig::Milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The count is looked at before the clock, so traces that are already there count even with no
    // time left.
    while (occurrences(process.stdoutText(), trace) < count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Owns one liblo address for the peer's whole life. Copying is ruled out because two owners would
// free the same address.
struct OscAddress
{
    OscAddress() : address(lo_address_new("localhost", "7770")) {}
    ~OscAddress() { lo_address_free(address); }
    OscAddress(const OscAddress&) = delete;
    OscAddress& operator=(const OscAddress&) = delete;

    // The same argument shape as the oscsend messages above it in the tests take: the value, then
    // a string and a second float. No process is started for it, which makes thousands of messages
    // affordable.
    void send(const char* path, float value) const { lo_send(address, path, "fsf", value, "x", 0.0f); }

    lo_address address;
};
} // namespace

// The cases run in one session and build on one another: each expects the configuration and
// position left by all messages so far. The second sends only omegaVac, yet expects the position
// 1.4 from the first. Moving or removing a case changes what the later ones must expect.
TEST(RemoteControl, MessagesMoveTheSlidersWithinTheirRangesAndSteps)
{
    SkyhumSession session;
    session.click(panel::playButton);

    struct Case
    {
        std::vector<std::string> message;
        std::string trace;
        int config;
        float position;
    };
    // A configuration loses its fraction and is held to 1 to 5: 2.9 gives 2, -0.5 gives 1 and 7.0
    // gives 5. A position is rounded to thousandths and held to 0 to 2: 1.23456 gives 1.235 and
    // 3.0 gives 2.0. The trace shows the value as received, before either happens.
    const std::vector<Case> cases{
        {{"omegaB_DM", "fsf", "1.4", "x", "0"}, "omegaB_DM <- f:1.400000 \n", 1, 1.4f},
        {{"omegaVac", "fsf", "2.9", "x", "0"}, "omegaVac <- f:2.900000 \n", 2, 1.4f},
        {{"omegaB_DM", "fsf", "1.23456", "x", "0"}, "omegaB_DM <- f:1.234560 \n", 2, 1.235f},
        {{"omegaB_DM", "fsf", "3.0", "x", "0"}, "omegaB_DM <- f:3.000000 \n", 2, 2.0f},
        {{"omegaB_DM", "fsf", "-1.0", "x", "0"}, "omegaB_DM <- f:-1.000000 \n", 2, 0.0f},
        {{"omegaVac", "fsf", "-0.5", "x", "0"}, "omegaVac <- f:-0.500000 \n", 1, 0.0f},
        {{"omegaVac", "fsf", "7.0", "x", "0"}, "omegaVac <- f:7.000000 \n", 5, 0.0f},
        // An integer where the float belongs is converted.
        {{"omegaB_DM", "isf", "1", "x", "0"}, "omegaB_DM <- f:1.000000 \n", 5, 1.0f},
        // Not a number: traced, then ignored.
        {{"omegaB_DM", "fsf", "nan", "x", "0"}, "omegaB_DM <- f:nan \n", 5, 1.0f},
        {{"omegaVac", "fsf", "nan", "x", "0"}, "omegaVac <- f:nan \n", 5, 1.0f},
        // Infinite and huge values end at the ends of the ranges.
        {{"omegaB_DM", "fsf", "inf", "x", "0"}, "omegaB_DM <- f:inf \n", 5, 2.0f},
        {{"omegaVac", "fsf", "-1e30", "x", "0"}, "omegaVac <- f:-1000000015047466219876688855040.000000 \n", 1, 2.0f},
    };

    // Grows by one trace per case and is compared with the whole output, so a doubled or
    // unexpected line fails too.
    std::string expectedOutput = session.process().stdoutText();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message[0] + " " + c.message[1] + " " + c.message[2]);
        oscsend(c.message);
        expectedOutput += c.trace;
        ASSERT_TRUE(session.process().waitForStdout(c.trace, 5s));
        SkyhumSession::settle();
        EXPECT_EQ(session.process().stdoutText(), expectedOutput);
        // No message here touches the volume, so the gain stays at 0.5 throughout.
        EXPECT_TRUE(playsLoop(record(1200ms), programEngine().loop(c.config, c.position), 0.5));
    }
}

// Unlike the NaN cases above, which are traced and then ignored, these messages must leave no
// trace at all. The loop must still be the one for configuration 1 and position 0.
TEST(RemoteControl, MessagesThatFitNoMethodAreIgnored)
{
    SkyhumSession session;
    session.click(panel::playButton);
    const std::string before = session.process().stdoutText();

    oscsend({"/omegaB_DM", "fsf", "1.4", "x", "0"}); // leading slash
    oscsend({"omegaB_DM", "f", "1.4"});              // one float only
    oscsend({"omegaB_DM", "sss", "a", "b", "c"});    // wrong types
    oscsend({"omegaVac", "fs", "3", "x"});           // an argument short
    oscsend({"omegaBDM", "fsf", "1.4", "x", "0"});   // no such method
    SkyhumSession::settle();

    EXPECT_EQ(session.process().stdoutText(), before);
    EXPECT_TRUE(playsLoop(record(1200ms), programEngine().loop(1, 0.0f), 0.5));
}

TEST(RemoteControl, AFloodOfMessagesEndsAtTheLastValue)
{
    SkyhumSession session;
    session.click(panel::playButton);
    const OscAddress peer;
    constexpr int count = 10000;
    for (int i = 0; i < count; i++)
    {
        // Runs through 0, 0.001 and so on up to 1.999, five times over.
        peer.send("omegaB_DM", static_cast<float>((i % 2000) * 0.001));
        // After message 99 a hundred have been sent, so the wait is for i + 1 = 100 traces. The
        // text looked for stops before the value, so that it matches whatever the value was.
        if (i % 100 == 99)
        {
                ASSERT_TRUE(waitForTraces(session.process(), "omegaB_DM <- f:", i + 1, 30s)) << "message " << i;
        }
    }
    peer.send("omegaB_DM", 0.777f);

    ASSERT_TRUE(session.process().waitForStdout("omegaB_DM <- f:0.777000 \n", 30s));
    SkyhumSession::settle();
    // One trace for each of the 10000 messages and one for the last: none may be dropped or merged
    // with another.
    EXPECT_EQ(occurrences(session.process().stdoutText(), "omegaB_DM <- f:"), static_cast<std::size_t>(count + 1));
    EXPECT_TRUE(playsLoop(record(1200ms), programEngine().loop(1, 0.777f), 0.5));

    // Still answering the user.
    session.click(panel::stopButton);
    SkyhumSession::settle();
    // Stopped means exactly zero in each sample, not merely quiet. The recording starts after
    // settling because the output may still hold sound from before the stop.
    const auto quiet = record(800ms);
    for (float sample : quiet)
        ASSERT_EQ(sample, 0.0f);
    const auto status = session.close();
    EXPECT_TRUE(status.succeeded()) << status.describe();
}

TEST(RemoteControl, ASecondInstanceRunsWithoutRemoteControlAndSaysSo)
{
    SkyhumSession first;
    // Must start after the first instance, which has to own the port by then.
    rig::Process second({SKYHUM_PROGRAM}, SkyhumSession::defaultEnvironment());
    const auto secondWindow = SkyhumSession::windowOf(second.pid(), 30s);
    ASSERT_TRUE(secondWindow.has_value()) << second.stderrText();
    EXPECT_NE(second.stderrText().find(
                  "skyhum: cannot listen on UDP port 7770: it is taken by another program: remote control is off\n"),
              std::string::npos)
        << second.stderrText();
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // output begins. The error number that follows is left open.
    EXPECT_EQ(second.stdoutText().rfind("Outputting on 2 channels\nliblo server error ", 0), 0u) << second.stdoutText();
    EXPECT_NE(second.stdoutText().find(" in path (none): "), std::string::npos) << second.stdoutText();

    // The first instance keeps the port.
    oscsend({"omegaVac", "fsf", "3", "x", "0"});
    EXPECT_TRUE(first.process().waitForStdout("omegaVac <- f:3.000000 \n", 5s));
    // Looked at only after the first instance has traced the message; before that, its absence
    // here would prove nothing.
    EXPECT_EQ(second.stdoutText().find("omegaVac <- "), std::string::npos);

    TestServers::get().desktop.close(*secondWindow);
    const auto secondStatus = second.waitFor(20s);
    ASSERT_TRUE(secondStatus.has_value());
    EXPECT_TRUE(secondStatus->succeeded()) << secondStatus->describe();
    const auto firstStatus = first.close();
    EXPECT_TRUE(firstStatus.succeeded()) << firstStatus.describe();
}

TEST(RemoteControl, ClosingWhileMessagesArriveExitsCleanlyEveryTime)
{
    for (int run = 0; run < 5; run++)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        SkyhumSession session;
        // Read by the sending thread and cleared by this one, hence atomic.
        std::atomic<bool> sending{true};
        std::thread sender([&sending] {
            const OscAddress peer;
            for (int i = 0; sending.load(); i++)
            {
                peer.send("omegaB_DM", static_cast<float>((i % 2000) * 0.001));
                peer.send("omegaVac", static_cast<float>(1 + i % 5));
                std::this_thread::sleep_for(200us);
            }
        });
        std::this_thread::sleep_for(500ms);
        // The program is closed while the thread is still sending; clearing the flag first would
        // leave nothing to test. The join must come before the end of the run, since the thread
        // uses `sending` by reference.
        const auto status = session.close();
        sending = false;
        sender.join();
        EXPECT_TRUE(status.succeeded()) << status.describe() << "\n" << session.process().stderrText();
    }
}
