// Show control: the /skyhum/... address space that lets a show tool drive
// every control of the panel and read the state back.
//
// The handlers run on the OSC server thread and do what the two original
// methods do: print a trace line, store the latest value (or a request) and
// trigger the GUI thread. There the value goes through its slider (range,
// step, change notification) and requests are answered from the sliders'
// values, through the state publisher, which does the sending.
#pragma once

#include "state_publisher.h"

#include <juce_events/juce_events.h>
#include <lo/lo.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace juce
{
class Slider;
}

namespace skyhum::osc
{
// What the panel lends the remote control. Every member is used on the GUI
// thread only.
struct ShowSurface
{
    juce::Slider* master = nullptr;
    juce::Slider* config = nullptr;
    juce::Slider* position = nullptr;
    juce::Slider* peakWidth = nullptr;
    juce::Slider* band = nullptr;
    std::function<void()> play;
    std::function<void()> stop;
    std::function<bool()> playing;
    std::function<std::string()> dataSetName;
};

class ShowControl : private juce::AsyncUpdater
{
public:
    // The sliders that take one value, in the order of `values_`.
    enum Control
    {
        Master,
        Config,
        Position,
        PeakWidth,
        ControlCount,
    };
    enum class Request
    {
        State,
        Subscribe,
        Unsubscribe,
    };

    ShowControl(ShowSurface surface, StatePublisher& publisher);
    ~ShowControl() override;
    ShowControl(const ShowControl&) = delete;
    ShowControl& operator=(const ShowControl&) = delete;

    // Registers the /skyhum/... methods on the server.
    void addMethods(lo_server_thread server);

    // GUI thread: a value or the playing state changed, by whatever means.
    void stateChanged();
    ShowState current() const;

    // Server thread: hand-overs to the GUI thread.
    void postValue(Control control, float value);
    void postBand(float low, float high);
    void postTransport(bool play);
    void postRequest(Request request, Peer peer);

    // What a value method's handler is given: whom to hand the value to,
    // for which slider.
    struct ValueMethod
    {
        ShowControl* owner;
        Control control;
    };

private:
    struct PendingRequest
    {
        Request request;
        Peer peer;
        std::uint64_t afterValue; // values posted before it, as counted by valuesPosted_
    };

    void handleAsyncUpdate() override;
    // Play, Stop and the answers to requests, once the values sent before
    // them are on their sliders and the panel has acted on them, so that
    // "/skyhum/master 0.8" then "/skyhum/play" starts at 0.8 and a state
    // reply reports values the engine already uses.
    void actOnRequests();
    juce::Slider* sliderFor(Control control) const;

    ShowSurface surface_;
    StatePublisher& publisher_;
    std::array<ValueMethod, ControlCount> methods_;

    std::array<std::atomic<float>, ControlCount> values_{};
    std::array<std::atomic<bool>, ControlCount> valuePending_{};
    std::atomic<std::uint64_t> band_{0}; // low and high, as float bits
    std::atomic<bool> bandPending_{false};
    // Counts the values posted, in the server thread's order; the GUI
    // thread's valuesSet_ is the count it has set on the sliders.
    std::atomic<std::uint64_t> valuesPosted_{0};
    std::uint64_t valuesSet_ = 0;
    // The latest play or stop, with the count of values posted before it
    // in the bits above the two that say which.
    enum Transport : std::uint64_t
    {
        NoTransport,
        PlayRequested,
        StopRequested,
    };
    static constexpr int transportBits = 2;
    std::atomic<std::uint64_t> transport_{NoTransport};

    std::mutex requestsMutex_;
    std::vector<PendingRequest> requests_;
};
} // namespace skyhum::osc
