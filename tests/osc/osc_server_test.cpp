// The server end to end, on a port of the system's choosing: a controller
// sends from one socket every kind of value message, the original methods'
// among them, with play, stop and state requests between them. A stand-in for
// the panel, delivered on a thread of its own as the GUI thread is, must end
// on the last values sent, and every reply must carry exactly the values sent
// before its request.
#include "live_server.h"
#include "state_receiver.h"
#include "osc/server_socket.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace skyhum::osc;
using namespace skyhum::osc_test;
using namespace std::chrono_literals;

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();

// One message of a sequence.
struct Message
{
    std::string path;
    std::string types; // "f", "fsf" (the original methods' form) or ""
    float value = 0.0f;
};

const Message stateRequest{"/skyhum/state", "i"};
const Message playMessage{"/skyhum/play", ""};
const Message stopMessage{"/skyhum/stop", ""};

// What the program did with the configuration the original method sends
// before the hand-over was ordered: limited to the slider's range 1..5, then
// truncated.
double configFromOmegaVac(float value)
{
    return static_cast<int>(std::clamp(static_cast<double>(value), 1.0, 5.0));
}

// A controller: sends from one socket, and receives the replies to its state
// requests on the port the requests name.
class Controller
{
public:
    explicit Controller(int serverPort)
        : program_(lo_address_new("127.0.0.1", std::to_string(serverPort).c_str()))
    {
    }
    ~Controller() { lo_address_free(program_); }
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Sends `message`, and applies it to `expected`, the panel the program
    // should now have; a state request adds the reply it should get.
    void send(const Message& message)
    {
        lo_message m = lo_message_new();
        if (message.types == "i")
            lo_message_add_int32(m, replies.port());
        else if (!message.types.empty())
            lo_message_add_float(m, message.value);
        if (message.types == "fsf")
        {
            lo_message_add_string(m, "x");
            lo_message_add_float(m, 0.0f);
        }
        ASSERT_GE(lo_send_message(program_, message.path.c_str(), m), 0) << message.path;
        lo_message_free(m);

        const std::string& path = message.path;
        if (path == stateRequest.path)
            expectedReplies.push_back(expected.state());
        else if (path == playMessage.path || path == stopMessage.path)
            expected.playing = path == playMessage.path;
        else if (path == "omegaVac" || path == "/omegaVac")
            expected.config.set(configFromOmegaVac(message.value));
        else if (path == "omegaB_DM" || path == "/omegaB_DM" || path == "/skyhum/position")
            expected.position.set(message.value);
        else if (path == "/skyhum/config")
            expected.config.set(message.value);
        else if (path == "/skyhum/master")
            expected.master.set(message.value);
        else
            FAIL() << "no model for " << path;
    }

    PanelModel expected;
    std::vector<ShowState> expectedReplies;
    StateReceiver replies;

private:
    lo_address program_;
};
} // namespace

TEST(OscServer, MixedMessagesFromOneSenderActInOrderAndRepliesHoldExactlyTheValuesSentBefore)
{
    LiveServer live;
    ASSERT_TRUE(live.server.listening());
    Controller controller(live.server.port());
    for (int round = 0; round < 100; round++)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto r = static_cast<float>(round);
        const std::vector<Message> sequence{
            // Once ended at 2: the original method overtook the later value.
            {"/skyhum/config", "f", 4.0f},
            {"/omegaVac", "f", 2.0f},
            {"/skyhum/config", "f", 5.0f},
            stateRequest,
            {"/omegaVac", "f", 3.0f},
            stateRequest,
            {"omegaVac", "fsf", 1.7f + static_cast<float>(round % 4)},
            {"/skyhum/position", "f", 0.001f * r},
            {"omegaB_DM", "fsf", 2.0f - 0.0137f * r},
            {"/skyhum/master", "f", 0.004f + 0.01f * static_cast<float>(round % 100)},
            playMessage,
            stateRequest,
            {"/omegaB_DM", "f", 0.0173f * r},
            {"/skyhum/config", "f", 0.5f + 0.6f * static_cast<float>(round % 8)},
            stateRequest,
            {"/omegaVac", "f", 5.7f - static_cast<float>(round % 5)},
            stopMessage,
            {"/skyhum/master", "f", 1.0f - 0.0093f * r},
            stateRequest,
            {"/skyhum/position", "f", 1.0f + 0.0071f * r},
            {"omegaVac", "fsf", 4.2f - static_cast<float>(round % 4)},
            {"/skyhum/config", "f", static_cast<float>(round % 6)},
            {"omegaB_DM", "fsf", 0.3f + 0.01f * r},
            stateRequest,
        };
        for (const Message& message : sequence)
            ASSERT_NO_FATAL_FAILURE(controller.send(message));

        const auto& expected = controller.expectedReplies;
        ASSERT_TRUE(controller.replies.receive(expected.size(), 30s))
            << controller.replies.replies().size() << " of " << expected.size() << " replies";
        const auto& replies = controller.replies.replies();
        ASSERT_EQ(replies.size(), expected.size());
        for (std::size_t i = 0; i < replies.size(); i++)
            ASSERT_EQ(replies[i].state, expected[i]) << "reply " << i;
        // The last reply follows every value of the round: the panel holds them.
        ASSERT_EQ(live.panel.state(), controller.expected.state());
    }
}

// The original configuration method truncates before the panel limits the
// value to 1..5; the program limited first. Both end on the same whole
// number for every float, so the panel's rounding to its step of 1 has
// nothing left to round.
TEST(OscServer, OmegaVacTruncatesToTheConfigurationThatLimitingFirstGave)
{
    {
        SCOPED_TRACE("floats across their whole range");
        SliderModel config{1.0, 5.0, 1.0, 1.0};
        const auto check = [&](float v) {
            config.set(std::trunc(v));
            return config.value == configFromOmegaVac(v);
        };
        for (const float v : {-infinity, infinity, std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::lowest(), std::numeric_limits<float>::denorm_min()})
            EXPECT_TRUE(check(v)) << v;
        // Every 65521st bit pattern, a prime stride that visits every
        // exponent with varied mantissas, and the floats nearest each whole
        // number from 0 to 6, where truncating and limiting meet.
        for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 65521)
        {
            float v = 0.0f;
            const auto pattern = static_cast<std::uint32_t>(bits);
            std::memcpy(&v, &pattern, sizeof v);
            if (std::isnan(v))
                continue;
            ASSERT_TRUE(check(v)) << v;
        }
        for (int whole = 0; whole <= 6; whole++)
            for (const float towards : {-infinity, infinity})
            {
                float v = static_cast<float>(whole);
                for (int step = 0; step < 1000; step++, v = std::nextafter(v, towards))
                    ASSERT_TRUE(check(v)) << v;
            }
    }

    SCOPED_TRACE("through the server");
    LiveServer live;
    ASSERT_TRUE(live.server.listening());
    Controller controller(live.server.port());
    const struct
    {
        float sent;
        float config;
    } cases[] = {
        {-infinity, 1}, {-1e30f, 1}, {-2.5f, 1}, {-0.0f, 1}, {1e-40f, 1}, {0.999f, 1},
        {1.0f, 1},      {1.999f, 1}, {2.5f, 2},  {3.7f, 3},  {4.999f, 4}, {5.0f, 5},
        {5.5f, 5},      {2147483648.0f, 5},      {1e30f, 5}, {infinity, 5},
    };
    for (const auto& c : cases)
    {
        for (const char* types : {"f", "fsf"})
        {
            SCOPED_TRACE(std::to_string(c.sent) + " " + types);
            // From the other end of the range, so that the value must move it.
            ASSERT_NO_FATAL_FAILURE(controller.send({"/skyhum/config", "f", c.config == 5 ? 1.0f : 5.0f}));
            ASSERT_NO_FATAL_FAILURE(controller.send({std::string(types) == "f" ? "/omegaVac" : "omegaVac", types, c.sent}));
            ASSERT_NO_FATAL_FAILURE(controller.send(stateRequest));
            ASSERT_TRUE(controller.replies.receive(controller.expectedReplies.size(), 30s));
            EXPECT_EQ(controller.replies.replies().back().state.config, c.config);
            EXPECT_EQ(controller.replies.replies().back().state, controller.expectedReplies.back());
        }
    }
}

// A port that cannot be had leaves the server off, with the reason in words
// for its owner to tell (the window runs on, the headless program stops);
// the server itself prints nothing.
TEST(OscServer, APortThatCannotBeHadLeavesRemoteControlOffAndSaysWhy)
{
    FakePanel panel;
    panel.changed = [] {};
    OscServer first(0, "127.0.0.1", panel, [] {});
    ASSERT_TRUE(first.listening());
    EXPECT_EQ(first.failure(), "");
    const int port = first.port();
    ASSERT_GT(port, 0);
    const std::string portText = std::to_string(port);

    const std::string taken = "it is taken by another program";
    const struct
    {
        std::string address;
        std::string failure;
    } cases[] = {
        // liblo keeps the reason to itself; the line must still give it.
        {"", "cannot listen on UDP port " + portText + ": " + taken},
        {"127.0.0.1", "cannot listen on UDP 127.0.0.1 port " + portText + ": " + taken},
        // An address of the documentation's own range, which no machine has.
        {"192.0.2.1", "cannot listen on UDP 192.0.2.1 port " + portText + ": the address is not one of this machine's"},
        {"localhost", "cannot listen on UDP localhost port " + portText + ": " + gai_strerror(EAI_NONAME)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("address \"" + c.address + "\"");
        testing::internal::CaptureStderr();
        {
            OscServer second(port, c.address, panel, [] {});
            EXPECT_FALSE(second.listening());
            EXPECT_EQ(second.port(), 0);
            EXPECT_EQ(second.failure(), c.failure);
            EXPECT_EQ(second.receiveBuffer(), 0);
            // The program goes on calling it as if it listened.
            second.deliver();
            second.stateChanged();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// A burst of messages waits in the socket's buffer while the server thread
// catches up: the server asks for 4 MB, which the kernel grants up to
// net.core.rmem_max, and reports twice over.
TEST(OscServer, AsksForAReceiveBufferThatHoldsABurst)
{
    FakePanel panel;
    panel.changed = [] {};
    const OscServer server(0, "127.0.0.1", panel, [] {});
    ASSERT_TRUE(server.listening());
    long limit = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> limit;
    ASSERT_GT(limit, 0);
    EXPECT_EQ(server.receiveBuffer(), 2 * std::min<long>(skyhum::osc::receiveBufferBytes, limit));
}

// A cue sets configuration, position and master through their controls, in
// that order, then plays when its flag is 1 and leaves the play state as it
// is when it is 0; with its place in the sequence of a sender's messages
// kept. A cue that is not whole (a value not a number, another flag) is
// ignored whole.
TEST(OscServer, ACueSetsConfigurationPositionAndMasterThenPlaysWhenItsFlagSays)
{
    LiveServer live;
    ASSERT_TRUE(live.server.listening());
    Controller controller(live.server.port());
    const lo_address program = lo_address_new("127.0.0.1", std::to_string(live.server.port()).c_str());
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct After
    {
        float configuration, position, master;
        bool playing;
    };
    struct Cue
    {
        const char* types; // "ifff" or "ffff"
        float configuration, position, master, flag;
        After after;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> setsAll{"config", "position", "master"};
    const std::vector<std::string> setsAllThenPlays{"config", "position", "master", "play"};
    const Cue cues[] = {
        {"ifff", 3, 1.5f, 0.8f, 1, {3, 1.5f, 0.8f, true}, setsAllThenPlays},
        // Limited and snapped as the sliders do; flag 0 leaves it playing.
        {"ffff", 4.4f, 2.5f, 2.0f, 0, {4, 2.0f, 1.0f, true}, setsAll},
        {"ffff", 0.0f, 0.12345f, 0.333f, 0, {1, 0.123f, 0.33f, true}, setsAll},
        {"ffff", 2, 1, 0.5f, 0.5f, {1, 0.123f, 0.33f, true}, {}},
        {"ffff", 2, nan, 0.5f, 1, {1, 0.123f, 0.33f, true}, {}},
        {"ffff", 2, 1, 0.5f, nan, {1, 0.123f, 0.33f, true}, {}},
    };
    for (const Cue& cue : cues)
    {
        SCOPED_TRACE(std::string(cue.types) + " " + std::to_string(cue.configuration) + " " +
                     std::to_string(cue.position) + " " + std::to_string(cue.master) + " " +
                     std::to_string(cue.flag));
        const std::size_t callsBefore = live.panel.calls().size();
        const int sent = cue.types[0] == 'i'
                             ? lo_send(program, "/skyhum/cue", "ifff", static_cast<int>(cue.configuration),
                                       cue.position, cue.master, cue.flag)
                             : lo_send(program, "/skyhum/cue", "ffff", cue.configuration, cue.position,
                                       cue.master, cue.flag);
        ASSERT_GE(sent, 0);
        ASSERT_NO_FATAL_FAILURE(controller.send(stateRequest));
        ASSERT_TRUE(controller.replies.receive(controller.expectedReplies.size(), 30s));
        const ShowState& state = controller.replies.replies().back().state;
        EXPECT_EQ(state.config, cue.after.configuration);
        EXPECT_FLOAT_EQ(state.position, cue.after.position);
        EXPECT_FLOAT_EQ(state.master, cue.after.master);
        EXPECT_EQ(state.playing, cue.after.playing);
        const auto calls = live.panel.calls();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(callsBefore), calls.end()),
                  cue.calls);
    }

    // In its place among other messages: a master before the cue is
    // overwritten by it, one after the cue overwrites it; stopped, flag 0
    // stays stopped.
    controller.send(stopMessage);
    ASSERT_GE(lo_send(program, "/skyhum/master", "f", 0.1f), 0);
    ASSERT_GE(lo_send(program, "/skyhum/cue", "ifff", 5, 0.5f, 0.6f, 0.0f), 0);
    ASSERT_NO_FATAL_FAILURE(controller.send(stateRequest));
    ASSERT_GE(lo_send(program, "/skyhum/master", "f", 0.2f), 0);
    ASSERT_NO_FATAL_FAILURE(controller.send(stateRequest));
    ASSERT_TRUE(controller.replies.receive(controller.expectedReplies.size(), 30s));
    const auto& replies = controller.replies.replies();
    const ShowState& afterCue = replies[replies.size() - 2].state;
    EXPECT_EQ(afterCue.config, 5.0f);
    EXPECT_FLOAT_EQ(afterCue.position, 0.5f);
    EXPECT_FLOAT_EQ(afterCue.master, 0.6f);
    EXPECT_FALSE(afterCue.playing);
    EXPECT_FLOAT_EQ(replies.back().state.master, 0.2f);
    lo_address_free(program);
}
