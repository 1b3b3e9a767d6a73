// Show control under bad input: values out of range or not numbers, wrong
// types, a flood, hostile paths; and where the server listens.
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using skyhum::core::ShowState;

// One session runs through all cases, so `after` is the state left by every message up to that
// case, not by its own alone. The 40 and 40 from the last accepted band, for example, stay
// expected to the end. A new case in the middle must leave the state as it found it, or the later
// expectations have to change with it.
TEST(ShowControlLimits, BadValuesAreLimitedOrRefusedAndWrongMessagesAreRefused)
{
    SkyhumSession session;
    OscController controller;

    struct Case
    {
        std::string path, types;
        std::vector<std::string> args;
        std::string trace; // empty: not ours, no trace
        std::string complaint; // the line on stderr, if any
        // All six values, so that a message that moves a slider it does not name fails as well.
        Values after;
    };
    // The limits show in the results: master 0 to 1, configuration 1 to 5, position 0 to 2, peak
    // width from 0.01, band 40 to 2999. A band's order is judged on the values as sent, before
    // they are limited: 500 and 100 are refused, while -5 and 10 are in order and both end at 40.
    // Integers are traced as floats, which is why 2147483647 appears as 2147483648, the nearest
    // float.
    const std::vector<Case> cases{
        {"/skyhum/master", "f", {"nan"}, "/skyhum/master <- f:nan \n", "skyhum: /skyhum/master ignored: the value is not a number\n", {0.5f, 1, 0, 0.7f, 40, 2999}},
        {"/skyhum/master", "f", {"inf"}, "/skyhum/master <- f:inf \n", "", {1, 1, 0, 0.7f, 40, 2999}},
        {"/skyhum/master", "f", {"-inf"}, "/skyhum/master <- f:-inf \n", "", {0, 1, 0, 0.7f, 40, 2999}},
        {"/skyhum/master", "f", {"7"}, "/skyhum/master <- f:7.000000 \n", "", {1, 1, 0, 0.7f, 40, 2999}},
        {"/skyhum/config", "f", {"-3"}, "/skyhum/config <- f:-3.000000 \n", "", {1, 1, 0, 0.7f, 40, 2999}},
        {"/skyhum/config", "i", {"2147483647"}, "/skyhum/config <- f:2147483648.000000 \n", "",
         {1, 5, 0, 0.7f, 40, 2999}},
        {"/skyhum/config", "f", {"nan"}, "/skyhum/config <- f:nan \n", "skyhum: /skyhum/config ignored: the value is not a number\n", {1, 5, 0, 0.7f, 40, 2999}},
        {"/skyhum/position", "f", {"inf"}, "/skyhum/position <- f:inf \n", "", {1, 5, 2, 0.7f, 40, 2999}},
        {"/skyhum/position", "f", {"-1e30"}, "/skyhum/position <- f:-1000000015047466219876688855040.000000 \n",
         "", {1, 5, 0, 0.7f, 40, 2999}},
        {"/skyhum/peakwidth", "f", {"0"}, "/skyhum/peakwidth <- f:0.000000 \n", "", {1, 5, 0, 0.01f, 40, 2999}},
        {"/skyhum/peakwidth", "f", {"-nan"}, "/skyhum/peakwidth <- f:-nan \n",
         "skyhum: /skyhum/peakwidth ignored: the value is not a number\n", {1, 5, 0, 0.01f, 40, 2999}},
        {"/skyhum/band", "ff", {"500", "100"}, "/skyhum/band <- f:500.000000 f:100.000000 \n",
         "skyhum: /skyhum/band ignored: its low value 500 is above its high value 100\n", {1, 5, 0, 0.01f, 40, 2999}},
        {"/skyhum/band", "ff", {"-inf", "1000"}, "/skyhum/band <- f:-inf f:1000.000000 \n", "",
         {1, 5, 0, 0.01f, 40, 1000}},
        {"/skyhum/band", "ff", {"3000", "inf"}, "/skyhum/band <- f:3000.000000 f:inf \n", "",
         {1, 5, 0, 0.01f, 2999, 2999}},
        {"/skyhum/band", "ff", {"nan", "100"}, "/skyhum/band <- f:nan f:100.000000 \n",
         "skyhum: /skyhum/band ignored: a value is not a number\n",
         {1, 5, 0, 0.01f, 2999, 2999}},
        {"/skyhum/band", "ii", {"-5", "10"}, "/skyhum/band <- f:-5.000000 f:10.000000 \n", "",
         {1, 5, 0, 0.01f, 40, 40}},
        // Wrong types or counts, and addresses that do not exist, are refused.
        {"/skyhum/master", "s", {"0.3"}, "/skyhum/master <- s:0.3 \n",
         "skyhum: /skyhum/master ignored: takes f, got s\n", {1, 5, 0, 0.01f, 40, 40}},
        {"/skyhum/master", "", {}, "/skyhum/master <- \n",
         "skyhum: /skyhum/master ignored: takes f, got no arguments\n", {1, 5, 0, 0.01f, 40, 40}},
        {"/skyhum/master", "ff", {"0.3", "0.3"}, "/skyhum/master <- f:0.300000 f:0.300000 \n",
         "skyhum: /skyhum/master ignored: takes f, got ff\n", {1, 5, 0, 0.01f, 40, 40}},
        {"/skyhum/band", "f", {"100"}, "/skyhum/band <- f:100.000000 \n",
         "skyhum: /skyhum/band ignored: takes ff, got f\n", {1, 5, 0, 0.01f, 40, 40}},
        {"/skyhum/band", "fff", {"100", "200", "300"}, "/skyhum/band <- f:100.000000 f:200.000000 f:300.000000 \n",
         "skyhum: /skyhum/band ignored: takes ff, got fff\n", {1, 5, 0, 0.01f, 40, 40}},
        {"/skyhum/band", "ss", {"100", "200"}, "/skyhum/band <- s:100 s:200 \n",
         "skyhum: /skyhum/band ignored: takes ff, got ss\n", {1, 5, 0, 0.01f, 40, 40}},
        {"/skyhum/config", "fsf", {"3", "x", "0"}, "/skyhum/config <- f:3.000000 s:x f:0.000000 \n",
         "skyhum: /skyhum/config ignored: takes f, got fsf\n", {1, 5, 0, 0.01f, 40, 40}},
        // Another program's address: not ours to answer.
        {"/omegaB_DM", "ff", {"1", "1"}, "", "", {1, 5, 0, 0.01f, 40, 40}},
        // Play and stop take a button's one number, and nothing else.
        {"/skyhum/play", "ff", {"1", "1"}, "/skyhum/play <- f:1.000000 f:1.000000 \n",
         "skyhum: /skyhum/play ignored: takes no arguments or f, got ff\n", {1, 5, 0, 0.01f, 40, 40}},
        {"/skyhum/stop", "s", {"1"}, "/skyhum/stop <- s:1 \n",
         "skyhum: /skyhum/stop ignored: takes no arguments or f, got s\n", {1, 5, 0, 0.01f, 40, 40}},
        {"/skyhum/state", "s", {"x"}, "/skyhum/state <- s:x \n",
         "skyhum: /skyhum/state ignored: takes no arguments or i, got s\n", {1, 5, 0, 0.01f, 40, 40}},
        {"/skyhum/Master", "f", {"0.3"}, "/skyhum/Master <- f:0.300000 \n",
         "skyhum: /skyhum/Master ignored: no such address\n", {1, 5, 0, 0.01f, 40, 40}},
    };

    // State requests are left out because their number depends on how often the waiting below has
    // to ask.
    std::string expectedOutput = withoutStateTraces(session.process().stdoutText());
    std::string expectedErrors = session.process().stderrText();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path + " " + c.types + (c.args.empty() ? "" : " " + c.args[0]));
        controller.send(c.path, c.types, c.args);
        // An empty trace or complaint adds nothing, so such a case demands that the output stays
        // as it was.
        expectedOutput += c.trace;
        expectedErrors += c.complaint;
        // Without a trace there is nothing to wait for; the state reply below then shows that the
        // message has been dealt with.
        if (!c.trace.empty())
        {
            ASSERT_TRUE(session.process().waitForStdout(c.trace, 5s));
        }
        // The state request follows the message on the server's one thread,
        // so its reply shows what the message did.
        const auto state = controller.waitForState(
            [&](const ShowState& s) { return valuesOf(s) == c.after; }, c.trace.empty() ? 1s : 10s);
        // A value here means only that some reply came: when the time runs out, the last reply is
        // returned even if it did not fit. The comparison below decides, and prints both sets of
        // values.
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(valuesOf(*state), c.after);
        EXPECT_EQ(withoutStateTraces(session.process().stdoutText()), expectedOutput);
        EXPECT_EQ(session.process().stderrText(), expectedErrors);
    }
    const auto status = session.close();
    EXPECT_TRUE(status.succeeded()) << status.describe();
}

namespace
{
// Waits until the program has traced `count` state requests.
bool waitForStateTraces(const rig::Process& process, std::size_t count, rig::Milliseconds timeout)
{
    // With the line's end right after the arrow, this matches only requests without arguments, the
    // kind that the flood sends.
    const std::string trace = "/skyhum/state <- \n";
    // Fetches the output anew on each call, since the program adds to it while this waits.
    const auto traced = [&] {
        const std::string text = process.stdoutText();
        std::size_t n = 0;
        for (auto at = text.find(trace); at != std::string::npos; at = text.find(trace, at + trace.size()))
            n++;
        return n;
    };
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (traced() < count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}
} // namespace

TEST(ShowControlLimits, AFloodOfMixedMessagesEndsAtTheLastValuesAndLeavesTheProgramResponsive)
{
    SkyhumSession session;
    OscController controller;
    constexpr int count = 10000;
    // Ten kinds of message take turns, so each is sent 1000 times, and accepted and refused ones
    // are mixed throughout.
    for (int i = 0; i < count; i++)
    {
        switch (i % 10)
        {
        case 0:
            // Here i ends in 0, so the values run from 0 to 0.8 and stay below the final 0.95.
            controller.send("/skyhum/master", "f", {std::to_string((i % 90) * 0.01)});
            break;
        case 1:
            // Here i ends in 1, so the thousandths do too, and the final 0.777 never occurs.
            controller.send("/skyhum/position", "f", {std::to_string((i % 2000) * 0.001)});
            break;
        case 2:
            // Gives 1 to 4 and leaves 5 for the end. The division comes first because i always
            // ends in 2 here: i % 4 alone would yield only 2 and 0.
            controller.send("/skyhum/config", "i", {std::to_string(1 + (i / 10) % 4)});
            break;
        case 3:
            // The low value runs from 43 to 533 and the high one from 1003 to 1993, so the pair is
            // always in order and never reaches the final 600 and 2500.
            controller.send("/skyhum/band", "ii", {std::to_string(40 + i % 500), std::to_string(1000 + i % 1000)});
            break;
        case 4:
            // Runs from 0.05 to 0.85, below the final 0.955.
            controller.send("/skyhum/peakwidth", "f", {std::to_string(0.01 + (i % 90) * 0.01)});
            break;
        case 5:
            // Besides asking for a reply, these requests are the marks by which the burst check
            // below counts progress.
            controller.send("/skyhum/state");
            break;
        case 6:
            // Play and stop alternate: message 6 plays, 16 stops, 26 plays.
            controller.send(i % 20 == 6 ? "/skyhum/play" : "/skyhum/stop");
            break;
        case 7:
            controller.send("/omegaB_DM", "f", {"nan"});
            break;
        case 8:
            controller.send("/skyhum/band", "ff", {"2000", "100"}); // refused
            break;
        default:
            controller.send("/skyhum/master", "s", {"loud"}); // reaches no handler
            break;
        }
        // Bursts that a socket's default receive buffer holds, each sent once
        // the program has handled the one before (its state requests are
        // traced in order): UDP drops what a reader starved of CPU by a
        // loaded machine has no room for.
        if (i % 100 == 99)
        {
                // One message in ten is a state request: after message 99 there must be (99 + 1) /
                // 10 = 10 traces.
                ASSERT_TRUE(waitForStateTraces(session.process(), (i + 1) / 10, 30s)) << "message " << i;
        }
    }
    // The last word, with values none of the flood used.
    controller.send("/skyhum/master", "f", {"0.95"});
    controller.send("/skyhum/config", "i", {"5"});
    controller.send("/skyhum/position", "f", {"0.777"});
    controller.send("/skyhum/band", "ii", {"600", "2500"});
    controller.send("/skyhum/peakwidth", "f", {"0.955"});
    // Needed because the flood ends stopped: its last message of this kind is 9996, and 9996 % 20
    // is 16, a stop.
    controller.send("/skyhum/play");

    // In the order of the fields of Values, with the peak width before the band, not in the order
    // of sending.
    const Values last{0.95f, 5, 0.777f, 0.955f, 600, 2500};
    // Playing is part of the condition, since the values alone could fit before the play message
    // has been handled.
    const auto state = controller.waitForState(
        [&](const ShowState& s) { return s.playing && valuesOf(s) == last; }, 60s);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(valuesOf(*state), last);
    EXPECT_TRUE(state->playing);
    // Each synthesis pass draws new phases, so after the flood's passes the
    // loop is no longer the one start-up made; what can be heard is that it
    // plays, the same on both channels, within the last gain.
    const auto sound = record(1500ms);
    float loudest = 0.0f;
    // Steps by frames of two samples. An empty recording skips the loop and leaves the loudest at
    // 0, which the check below then fails.
    for (std::size_t i = 0; i + 1 < sound.size(); i += 2)
    {
        ASSERT_EQ(sound[i], sound[i + 1]) << "frame " << i / 2;
        // Absolute, because the largest swing may be a negative one.
        loudest = std::max(loudest, std::fabs(sound[i]));
    }
    EXPECT_GT(loudest, 0.1f);
    EXPECT_LE(loudest, 0.95f);

    // Still answering the user.
    session.click(panel::stopButton);
    EXPECT_FALSE(controller.waitForState([](const ShowState& s) { return !s.playing; }, 10s)->playing);
    const auto status = session.close();
    EXPECT_TRUE(status.succeeded()) << status.describe();
}

TEST(ShowControlLimits, ErrorLinesShowSenderPathsEscapedAndCut)
{
    SkyhumSession session;
    OscController controller;
    // Datagrams without type tags: liblo reports each with its path.
    const std::string hostile = std::string("/x\x1b]0;owned\x07\x1b[2J\xff") + std::string(300, 'a');
    // An OSC string ends in at least one zero byte and fills a multiple of four. The 14 characters
    // of /ordinary/path get two zeros; a length that is already a multiple of four gets four more.
    const auto padded = [](std::string path) {
        path.append(4 - path.size() % 4, '\0');
        return path;
    };
    // The four zeros stand where a type string, which would start with a comma, belongs.
    controller.sendRaw(padded("/ordinary/path") + std::string(4, '\0'));
    controller.sendRaw(padded(hostile) + std::string(4, '\0'));
    controller.send("/skyhum/state"); // the last to be handled
    // Once this request is traced, both datagrams sent before it have been handled and their error
    // lines can be looked for.
    ASSERT_TRUE(session.process().waitForStdout(stateTrace, 10s));

    const std::string out = session.process().stdoutText();
    EXPECT_NE(out.find(" in path /ordinary/path: "), std::string::npos) << out;
    // The path is cut after 200 of its own bytes, counted before escaping. The part before the
    // letters is 17 bytes long, with each escaped byte counting as one, so 183 letters remain
    // before the mark of the cut.
    const std::string shown = "/x\\x1b]0;owned\\x07\\x1b[2J\\xff" + std::string(200 - 17, 'a') + "[...]: ";
    EXPECT_NE(out.find(" in path " + shown), std::string::npos) << out;
    // The raw control bytes may appear nowhere in the output, not just not in these lines.
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(out.find('\x07'), std::string::npos);
}

namespace
{
// Whether a /skyhum/state request to host:port is answered from that port.
bool answersFrom(const std::string& host, int port)
{
    // The address family stays unspecified, so IPv4 and IPv6 texts both work; the numeric flag
    // keeps name lookup out of it.
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    // Not bound to a port here: the first send gives it one, and the reply comes back to that.
    const int fd = socket(found->ai_family, SOCK_DGRAM, 0);
    // The length is given because the text contains zeros, at which it would otherwise end. The
    // path's 13 characters and three zeros make 16 bytes, the empty type string "," and its three
    // zeros another 4.
    const std::string request("/skyhum/state\0\0\0,\0\0\0", 20);
    bool answered = false;
    // UDP may lose a request or its reply, so it is sent again after each 200 ms without an
    // answer, for about ten seconds in all.
    for (int attempt = 0; attempt < 50 && !answered; attempt++)
    {
        sendto(fd, request.data(), request.size(), 0, found->ai_addr, found->ai_addrlen);
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 200) != 1)
            continue;
        char reply[512];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const auto size = recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        char fromPort[16] = {};
        // Works for both address families. The numeric flag is needed because the port is parsed
        // as a number below, where a service name would throw.
        getnameinfo(reinterpret_cast<sockaddr*>(&from), fromLength, nullptr, 0, fromPort, sizeof fromPort,
                    NI_NUMERICSERV);
        // The size is tested first, so a failed or short read is never compared. The sender's port
        // must match too: a reply from some other socket does not count.
        answered = size > 13 && std::string(reply, 13) == "/skyhum/state" && std::stoi(fromPort) == port;
    }
    close(fd);
    freeaddrinfo(found);
    return answered;
}

// The local addresses of the UDP sockets bound to `port`, as /proc lists
// them ("00000000" for every IPv4 interface, "0100007F" for 127.0.0.1).
std::vector<std::string> boundAddresses(int port)
{
    std::vector<std::string> addresses;
    char portHex[8];
    // The tables show ports as four upper-case hexadecimal digits: 7770 is 1E5A.
    std::snprintf(portHex, sizeof portHex, "%04X", port);
    // IPv4 and IPv6 sockets are listed apart, so both tables are searched.
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"})
    {
        std::ifstream in(table);
        std::string line;
        // Skips the line of column headings.
        std::getline(in, line);
        while (std::getline(in, line))
        {
            std::istringstream fields(line);
            std::string slot, local;
            fields >> slot >> local;
            // The local address and its port are one field, divided by a colon.
            const auto colon = local.find(':');
            if (colon != std::string::npos && local.substr(colon + 1) == portHex)
                addresses.push_back(local.substr(0, colon));
        }
    }
    return addresses;
}
} // namespace

// Each case starts the program with its own options, and one that is not given keeps its default:
// port 7770 and all IPv4 interfaces.
TEST(ShowControlLimits, OptionsChooseThePortAndTheAddressTheServerListensOn)
{
    const struct
    {
        std::vector<std::string> args;
        int port;
        std::string bound;     // as /proc/net/udp* shows it
        std::string reachable; // an address that reaches it
    } cases[] = {
        {{}, 7770, "00000000", "127.0.0.1"},
        {{"--osc-port", "7801"}, 7801, "00000000", "127.0.0.1"},
        {{"--osc-listen", "127.0.0.1"}, 7770, "0100007F", "127.0.0.1"},
        {{"--osc-listen", "127.0.0.1", "--osc-port", "7802"}, 7802, "0100007F", "127.0.0.1"},
        {{"--osc-listen", "::1", "--osc-port", "7803"}, 7803, "00000000000000000000000001000000", "::1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.port) + " " + c.bound);
        SkyhumSession session(c.args);
        // Compares the whole list, so a second socket on the port, in either table, fails as well.
        EXPECT_EQ(boundAddresses(c.port), std::vector<std::string>{c.bound});
        EXPECT_TRUE(answersFrom(c.reachable, c.port));
        // Must come before the next case, because two of them use port 7770.
        const auto status = session.close();
        EXPECT_TRUE(status.succeeded()) << status.describe();
    }

    // An address that is not this machine's: the program runs without
    // remote control and says why.
    SkyhumSession session(std::vector<std::string>{"--osc-listen", "192.0.2.1"});
    EXPECT_NE(session.process().stderrText().find(
                  "skyhum: cannot listen on UDP 192.0.2.1 port 7770: the address is not one of this machine's: "
                  "remote control is off\n"),
              std::string::npos)
        << session.process().stderrText();
    // The program must not fall back to listening on other addresses when the requested one cannot
    // be used.
    EXPECT_TRUE(boundAddresses(7770).empty());
}
