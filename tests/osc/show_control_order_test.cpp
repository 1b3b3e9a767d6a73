// The order a controller sends in is the order the program acts in: a play,
// stop or state request that arrives while the delivery thread is busy
// setting values waits until the values sent before it have reached their
// controls, which is where the program applies them; and a flood waits in
// bounded memory.
//
// The server thread's timing is replayed on the delivery thread: a control
// that posts messages from inside its own update puts them exactly in the
// window between the delivery thread taking the waiting events and acting on
// them.
#include "osc/lo_arguments.h"
#include "osc/show_control.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace skyhum::osc;
using namespace std::chrono_literals;

namespace
{
// Keeps the master value of every state the publisher was asked to send.
class Replies : public OscOutput
{
public:
    bool send(const Peer&, const char* path, lo_message message) override
    {
        if (std::string(path) != stateAddress)
            return true;
        const float master = floatAt(lo_message_get_argv(message), 1);
        const std::lock_guard<std::mutex> lock(mutex_);
        masters_.push_back(master);
        sent_.notify_all();
        return true;
    }
    // Waits until `count` replies have gone; returns those that have.
    std::vector<float> waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        sent_.wait_for(lock, 10s, [&] { return masters_.size() >= count; });
        return masters_;
    }

private:
    std::mutex mutex_;
    std::condition_variable sent_;
    std::vector<float> masters_;
};

// Stands in for the panel: keeps the master value the program would play at,
// and what each play and stop found.
struct Panel : ShowTarget
{
    struct Transport
    {
        bool play;
        float master;
        bool operator==(const Transport& o) const { return play == o.play && master == o.master; }
    };

    float master = 0.5f;
    float peakWidth = 0.7f;
    bool playing = false;
    std::vector<Transport> transport;
    int valuesSet = 0;
    std::array<float, skyhum::core::lambdaCdmKnobCount> knobs{};
    int knobsSet = 0;
    // Runs the first time the peak width is set.
    std::function<void()> whileSettingPeakWidth;

    void setValue(Control control, double value) override
    {
        valuesSet++;
        if (control == Control::Master)
            master = static_cast<float>(value);
        if (control != Control::PeakWidth)
            return;
        peakWidth = static_cast<float>(value);
        if (auto post = std::exchange(whileSettingPeakWidth, nullptr))
            post();
    }
    void setBand(double, double) override {}
    // A universe plays alone: every knob is taken.
    bool setKnob(std::size_t knob, double value) override
    {
        knobsSet++;
        knobs.at(knob) = static_cast<float>(value);
        return true;
    }
    void play() override
    {
        transport.push_back({true, master});
        playing = true;
    }
    void stop() override
    {
        transport.push_back({false, master});
        playing = false;
    }
    ShowState state() const override
    {
        ShowState s;
        s.playing = playing;
        s.master = master;
        s.peakWidth = peakWidth;
        return s;
    }
};

// A show control whose delivery thread is the test's own: deliver() runs
// again as long as events were posted since it last ran.
struct Delivery
{
    std::unique_ptr<Replies> output = std::make_unique<Replies>();
    Replies& replies = *output;
    StatePublisher publisher{std::move(output)};
    Panel panel;
    bool woken = false;
    ShowControl control{panel, publisher, [this] { woken = true; }};

    void deliverWhileWoken()
    {
        while (std::exchange(woken, false))
            control.deliver();
    }
};

std::ostream& operator<<(std::ostream& out, const Panel::Transport& t)
{
    return out << (t.play ? "play at " : "stop at ") << t.master;
}
} // namespace

TEST(ShowControlOrder, PlayStopAndRequestsWaitForTheValuesSentBeforeThem)
{
    for (const bool play : {true, false})
    {
        SCOPED_TRACE(play ? "play" : "stop");
        Delivery d;
        d.panel.playing = !play;
        // "/skyhum/peakwidth 0.3", and while the delivery thread sets it, the
        // server thread takes "/skyhum/master 0.8", "/skyhum/state" and
        // "/skyhum/play" (or stop).
        d.panel.whileSettingPeakWidth = [&] {
            d.control.postValue(Control::Master, 0.8f);
            d.control.postRequest(ShowControl::Request::State, {"127.0.0.1", "9000"});
            d.control.postTransport(play);
        };
        d.control.postValue(Control::PeakWidth, 0.3f);
        d.deliverWhileWoken();

        EXPECT_EQ(d.panel.transport, (std::vector<Panel::Transport>{{play, 0.8f}}))
            << "not acted on, or before the master value sent before it";
        EXPECT_EQ(d.panel.playing, play);
        const auto masters = d.replies.waitFor(1);
        ASSERT_EQ(masters.size(), 1u) << "no state reply";
        EXPECT_FLOAT_EQ(masters.front(), 0.8f);
    }
}

TEST(ShowControlOrder, PlayStopAndPlayAllActInOrderAndTheProgramEndsPlaying)
{
    Delivery d;
    d.control.postValue(Control::Master, 0.7f);
    d.control.postTransport(true);
    d.control.postTransport(false);
    d.control.postTransport(true);
    d.deliverWhileWoken();
    EXPECT_TRUE(d.panel.playing);
    EXPECT_EQ(d.panel.transport, (std::vector<Panel::Transport>{{true, 0.7f}, {false, 0.7f}, {true, 0.7f}}));
}

// While the delivery thread is away (a modal dialog, a slow redraw), what
// arrives waits in bounded memory: values fold into the latest of each
// control, and other events past the limit are dropped, as a full socket
// would drop them.
TEST(ShowControlOrder, AFloodWaitsInBoundedMemory)
{
    {
        SCOPED_TRACE("values");
        Delivery d;
        constexpr int count = 3 * static_cast<int>(ShowControl::maxWaitingEvents);
        for (int i = 1; i <= count; i++)
            d.control.postValue(i % 2 != 0 ? Control::Master : Control::PeakWidth, static_cast<float>(i));
        d.control.postTransport(true);
        d.deliverWhileWoken();
        EXPECT_EQ(d.panel.master, static_cast<float>(count - 1));
        EXPECT_EQ(d.panel.peakWidth, static_cast<float>(count));
        EXPECT_LE(d.panel.valuesSet, 2);
        EXPECT_EQ(d.panel.transport, (std::vector<Panel::Transport>{{true, static_cast<float>(count - 1)}}));
    }
    {
        // Knobs turned faster than the program takes them: the latest of
        // each is the one it acts on, once.
        SCOPED_TRACE("knobs");
        Delivery d;
        constexpr int count = 3 * static_cast<int>(ShowControl::maxWaitingEvents);
        for (int i = 1; i <= count; i++)
            d.control.postKnob(i % 2 != 0 ? 0 : 4, static_cast<float>(i), {"127.0.0.1", "9000"});
        d.deliverWhileWoken();
        EXPECT_EQ(d.panel.knobs[0], static_cast<float>(count - 1));
        EXPECT_EQ(d.panel.knobs[4], static_cast<float>(count));
        EXPECT_LE(d.panel.knobsSet, 2);
    }
    {
        SCOPED_TRACE("play and stop");
        Delivery d;
        for (std::size_t i = 0; i < 3 * ShowControl::maxWaitingEvents; i++)
            d.control.postTransport(i % 2 == 0);
        d.deliverWhileWoken();
        EXPECT_EQ(d.panel.transport.size(), ShowControl::maxWaitingEvents);
        // Delivered, the queue takes events again.
        d.control.postValue(Control::Master, 0.25f);
        d.control.postTransport(false);
        d.deliverWhileWoken();
        ASSERT_EQ(d.panel.transport.size(), ShowControl::maxWaitingEvents + 1);
        EXPECT_EQ(d.panel.transport.back(), (Panel::Transport{false, 0.25f}));
    }
}
