// The order a controller sends in is the order the panel acts in: a play,
// stop or state request that arrives while the GUI thread is busy setting
// values waits until the values sent before it have reached their sliders
// and their listeners, which is where the program applies them.
//
// The server thread's timing is replayed on the GUI thread: a slider that
// posts messages from inside its own update puts them exactly in the window
// between the GUI thread reading the pending values and acting on requests.
#include "osc/show_control.h"
#include "osc/lo_arguments.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace skyhum::osc;

namespace
{
// Keeps what the publisher was asked to send.
class Replies : public OscOutput
{
public:
    bool send(const Peer&, const char* path, lo_message message) override
    {
        if (std::string(path) != "/skyhum/state")
            return true;
        const float master = floatAt(lo_message_get_argv(message), 1);
        const std::lock_guard<std::mutex> lock(mutex_);
        masters_.push_back(master);
        return true;
    }
    std::vector<float> masters() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return masters_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<float> masters_;
};

// A slider that runs `whileSetting` the first time its value is set.
class PostingSlider : public juce::Slider
{
public:
    std::function<void()> whileSetting;
    void valueChanged() override
    {
        if (auto post = std::exchange(whileSetting, nullptr))
            post();
    }
};

// What the program does with the master slider's notifications: keep the
// value it plays at.
struct VolumeListener : juce::Slider::Listener
{
    float volume = 0.5f;
    void sliderValueChanged(juce::Slider* slider) override { volume = static_cast<float>(slider->getValue()); }
};

struct Panel
{
    juce::Slider master;
    juce::Slider config;
    juce::Slider position;
    PostingSlider peakWidth;
    juce::Slider band{juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox};
    VolumeListener listener;
    std::optional<float> volumeAtPlay;
    std::optional<float> volumeAtStop;
    bool playing = false;

    Panel()
    {
        master.setRange(0.0, 1.0, 0.01);
        master.setValue(0.5, juce::dontSendNotification);
        master.addListener(&listener);
        config.setRange(1.0, 5.0, 0.01);
        position.setRange(0.0, 2.0, 0.01);
        peakWidth.setRange(0.01, 1.0, 0.01);
        band.setRange(40.0, 2999.0, 1.0);
    }
    ~Panel() { master.removeListener(&listener); }

    ShowSurface surface()
    {
        ShowSurface s;
        s.master = &master;
        s.config = &config;
        s.position = &position;
        s.peakWidth = &peakWidth;
        s.band = &band;
        s.play = [this] {
            volumeAtPlay = listener.volume;
            playing = true;
        };
        s.stop = [this] {
            volumeAtStop = listener.volume;
            playing = false;
        };
        s.playing = [this] { return playing; };
        return s;
    }
};

// Runs the GUI thread's queue until `done` holds, or for at most ten seconds.
void dispatchUntil(const std::function<bool()>& done)
{
    auto* messages = juce::MessageManager::getInstance();
    struct Poll : juce::Timer
    {
        std::function<bool()> done;
        int ticks = 0;
        void timerCallback() override
        {
            if (done() || ++ticks > 1000)
                juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    } poll;
    poll.done = done;
    poll.startTimer(10);
    messages->runDispatchLoop();
    poll.stopTimer();
}
} // namespace

TEST(ShowControlOrder, PlayStopAndRequestsWaitForTheValuesSentBeforeThem)
{
    for (const bool play : {true, false})
    {
        SCOPED_TRACE(play ? "play" : "stop");
        // A dispatch loop runs once per message manager.
        const juce::ScopedJuceInitialiser_GUI framework;
        auto output = std::make_unique<Replies>();
        Replies& replies = *output;
        StatePublisher publisher(std::move(output));
        Panel panel;
        panel.playing = !play;
        ShowControl control(panel.surface(), publisher);

        // "/skyhum/peakwidth 0.3", and while the GUI thread sets it, the
        // server thread takes "/skyhum/master 0.8", "/skyhum/state" and
        // "/skyhum/play" (or stop).
        panel.peakWidth.whileSetting = [&] {
            control.postValue(ShowControl::Master, 0.8f);
            control.postRequest(ShowControl::Request::State, {"127.0.0.1", "9000"});
            control.postTransport(play);
        };
        control.postValue(ShowControl::PeakWidth, 0.3f);
        auto& acted = play ? panel.volumeAtPlay : panel.volumeAtStop;
        dispatchUntil([&] { return acted.has_value() && !replies.masters().empty(); });
        ASSERT_TRUE(acted.has_value()) << "not acted on";
        EXPECT_FLOAT_EQ(*acted, 0.8f) << "acted on before the master value sent before it";
        EXPECT_EQ(panel.playing, play);
        ASSERT_FALSE(replies.masters().empty()) << "no state reply";
        EXPECT_FLOAT_EQ(replies.masters().front(), 0.8f);
    }
}

TEST(ShowControlOrder, TheLatestOfPlayAndStopWins)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    {
        StatePublisher publisher(std::make_unique<Replies>());
        Panel panel;
        ShowControl control(panel.surface(), publisher);
        control.postValue(ShowControl::Master, 0.7f);
        control.postTransport(true);
        control.postTransport(false);
        control.postTransport(true);
        dispatchUntil([&] { return panel.volumeAtPlay.has_value(); });
        EXPECT_TRUE(panel.playing);
        EXPECT_FALSE(panel.volumeAtStop.has_value()) << "a stop that a later play replaced was acted on";
        EXPECT_FLOAT_EQ(panel.volumeAtPlay.value_or(0.0f), 0.7f);
    }
}
