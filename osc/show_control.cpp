// The /skyhum/... methods and their hand-over to the GUI thread.
#include "show_control.h"

#include "lo_arguments.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

namespace skyhum::osc
{
namespace
{
std::uint64_t packBand(float low, float high)
{
    std::uint32_t lowBits = 0;
    std::uint32_t highBits = 0;
    std::memcpy(&lowBits, &low, sizeof low);
    std::memcpy(&highBits, &high, sizeof high);
    return (std::uint64_t{lowBits} << 32) | highBits;
}

void unpackBand(std::uint64_t packed, float& low, float& high)
{
    const auto lowBits = static_cast<std::uint32_t>(packed >> 32);
    const auto highBits = static_cast<std::uint32_t>(packed);
    std::memcpy(&low, &lowBits, sizeof low);
    std::memcpy(&high, &highBits, sizeof high);
}

// The trace line of a message without arguments, in the form of the
// original methods' lines.
void traceBare(const char* path)
{
    std::printf("%s <- \n\n", path);
    std::fflush(stdout);
}

Peer senderOf(lo_message message)
{
    const lo_address source = lo_message_get_source(message);
    const char* host = source != nullptr ? lo_address_get_hostname(source) : nullptr;
    const char* port = source != nullptr ? lo_address_get_port(source) : nullptr;
    return {host != nullptr ? host : "", port != nullptr ? port : ""};
}

int osc_value_handler(const char* path, const char*, lo_arg** argv, int, lo_message, void* userData)
{
    const auto* method = static_cast<const ShowControl::ValueMethod*>(userData);
    const float value = floatAt(argv, 0);
    std::printf("%s <- f:%f \n\n", path, static_cast<double>(value));
    // A value that is not a number has no place on a slider; infinities
    // end at the slider's range like any other value outside it.
    if (!std::isnan(value))
        method->owner->postValue(method->control, value);
    std::fflush(stdout);
    return 0;
}

int osc_band_handler(const char* path, const char*, lo_arg** argv, int, lo_message, void* userData)
{
    auto* control = static_cast<ShowControl*>(userData);
    const float low = floatAt(argv, 0);
    const float high = floatAt(argv, 1);
    std::printf("%s <- f:%f f:%f \n\n", path, static_cast<double>(low), static_cast<double>(high));
    if (!std::isnan(low) && !std::isnan(high))
    {
        if (low > high)
            std::fprintf(stderr, "skyhum: %s ignored: its low value %g is above its high value %g\n", path,
                         static_cast<double>(low), static_cast<double>(high));
        else
            control->postBand(low, high);
    }
    std::fflush(stdout);
    return 0;
}

int osc_play_handler(const char* path, const char*, lo_arg**, int, lo_message, void* userData)
{
    traceBare(path);
    static_cast<ShowControl*>(userData)->postTransport(true);
    return 0;
}

int osc_stop_handler(const char* path, const char*, lo_arg**, int, lo_message, void* userData)
{
    traceBare(path);
    static_cast<ShowControl*>(userData)->postTransport(false);
    return 0;
}

// A request's trace line and whom to answer: the sender, or with one int
// argument the sender's host at that port, for tools such as oscsend that
// cannot receive on the port they send from. Nothing for a port that
// cannot be one.
std::optional<Peer> requester(const char* path, int argc, lo_arg** argv, lo_message message)
{
    Peer peer = senderOf(message);
    if (argc == 0)
    {
        traceBare(path);
        return peer;
    }
    const int port = intAt(argv, 0);
    std::printf("%s <- i:%d \n\n", path, port);
    std::fflush(stdout);
    if (port < 1 || port > 65535)
    {
        std::fprintf(stderr, "skyhum: %s ignored: %d is not a UDP port\n", path, port);
        return std::nullopt;
    }
    peer.port = std::to_string(port);
    return peer;
}

template <ShowControl::Request request>
int osc_request_handler(const char* path, const char*, lo_arg** argv, int argc, lo_message message, void* userData)
{
    if (auto peer = requester(path, argc, argv, message))
        static_cast<ShowControl*>(userData)->postRequest(request, std::move(*peer));
    return 0;
}
} // namespace

ShowControl::ShowControl(ShowSurface surface, StatePublisher& publisher)
    : surface_(std::move(surface)), publisher_(publisher)
{
}

ShowControl::~ShowControl()
{
    cancelPendingUpdate();
}

void ShowControl::addMethods(lo_server_thread server)
{
    static const struct
    {
        const char* path;
        Control control;
    } valueMethods[] = {
        {"/skyhum/master", Master},
        {"/skyhum/config", Config},
        {"/skyhum/position", Position},
        {"/skyhum/peakwidth", PeakWidth},
    };
    for (const auto& method : valueMethods)
    {
        methods_[method.control] = {this, method.control};
        // liblo converts other numeric types (an int, a double) to the
        // float the type string asks for; anything else reaches no handler.
        lo_server_thread_add_method(server, method.path, "f", osc_value_handler, &methods_[method.control]);
    }
    lo_server_thread_add_method(server, "/skyhum/band", "ff", osc_band_handler, this);
    lo_server_thread_add_method(server, "/skyhum/play", "", osc_play_handler, this);
    lo_server_thread_add_method(server, "/skyhum/stop", "", osc_stop_handler, this);
    for (const char* types : {"", "i"})
    {
        lo_server_thread_add_method(server, "/skyhum/state", types, osc_request_handler<Request::State>, this);
        lo_server_thread_add_method(server, "/skyhum/subscribe", types, osc_request_handler<Request::Subscribe>,
                                    this);
        lo_server_thread_add_method(server, "/skyhum/unsubscribe", types,
                                    osc_request_handler<Request::Unsubscribe>, this);
    }
}

void ShowControl::postValue(Control control, float value)
{
    values_[control].store(value, std::memory_order_relaxed);
    valuePending_[control].store(true, std::memory_order_release);
    valuesPosted_.fetch_add(1, std::memory_order_release);
    triggerAsyncUpdate();
}

void ShowControl::postBand(float low, float high)
{
    band_.store(packBand(low, high), std::memory_order_relaxed);
    bandPending_.store(true, std::memory_order_release);
    valuesPosted_.fetch_add(1, std::memory_order_release);
    triggerAsyncUpdate();
}

void ShowControl::postTransport(bool play)
{
    const std::uint64_t after = valuesPosted_.load(std::memory_order_relaxed);
    transport_.store((after << transportBits) | (play ? PlayRequested : StopRequested), std::memory_order_release);
    triggerAsyncUpdate();
}

void ShowControl::postRequest(Request request, Peer peer)
{
    {
        const std::lock_guard<std::mutex> lock(requestsMutex_);
        // A flood of requests keeps only as many as the publisher would.
        if (requests_.size() >= StatePublisher::maxWaitingRequests)
            return;
        requests_.push_back({request, std::move(peer), valuesPosted_.load(std::memory_order_relaxed)});
    }
    triggerAsyncUpdate();
}

juce::Slider* ShowControl::sliderFor(Control control) const
{
    switch (control)
    {
    case Master:
        return surface_.master;
    case Config:
        return surface_.config;
    case Position:
        return surface_.position;
    case PeakWidth:
        return surface_.peakWidth;
    case ControlCount:
        break;
    }
    return nullptr;
}

// GUI thread. Values first, then what was sent after them.
void ShowControl::handleAsyncUpdate()
{
    // Read before the flags: every value counted here has its flag set, so
    // it is set on its slider now or was set before.
    const std::uint64_t posted = valuesPosted_.load(std::memory_order_acquire);
    for (std::size_t control = 0; control < values_.size(); control++)
    {
        juce::Slider* slider = sliderFor(static_cast<Control>(control));
        if (!valuePending_[control].exchange(false, std::memory_order_acquire) || slider == nullptr)
            continue;
        // Limited to the range here, so that an infinity becomes the nearer
        // end; the slider snaps to its step and tells its listeners at once,
        // as a mouse drag does.
        const double value = juce::jlimit(slider->getMinimum(), slider->getMaximum(),
                                          static_cast<double>(values_[control].load(std::memory_order_relaxed)));
        slider->setValue(value, juce::sendNotificationSync);
    }
    if (bandPending_.exchange(false, std::memory_order_acquire) && surface_.band != nullptr)
    {
        float low = 0.0f;
        float high = 0.0f;
        unpackBand(band_.load(std::memory_order_relaxed), low, high);
        auto& slider = *surface_.band;
        const double lower = juce::jlimit(slider.getMinimum(), slider.getMaximum(), static_cast<double>(low));
        const double upper = juce::jlimit(slider.getMinimum(), slider.getMaximum(), static_cast<double>(high));
        slider.setMinAndMaxValues(lower, upper, juce::sendNotificationSync);
    }
    valuesSet_ = posted;
    actOnRequests();
}

// GUI thread. Whatever came after a value that is not on its slider yet
// waits: that value's post has triggered the next update, which sets it and
// then comes back here.
void ShowControl::actOnRequests()
{
    const auto kindOf = [](std::uint64_t t) { return t & ((std::uint64_t{1} << transportBits) - 1); };
    std::uint64_t transport = transport_.load(std::memory_order_acquire);
    while (kindOf(transport) != NoTransport)
    {
        if ((transport >> transportBits) > valuesSet_)
            break;
        // A newer play or stop that came meanwhile is tried instead: the latest wins.
        if (transport_.compare_exchange_weak(transport, NoTransport, std::memory_order_acquire))
        {
            if (kindOf(transport) == PlayRequested && surface_.play)
                surface_.play();
            else if (kindOf(transport) == StopRequested && surface_.stop)
                surface_.stop();
            break;
        }
    }

    std::vector<PendingRequest> requests;
    {
        const std::lock_guard<std::mutex> lock(requestsMutex_);
        // Requests are in order of arrival, so those ready are at the front.
        const auto ready = std::find_if(requests_.begin(), requests_.end(),
                                        [this](const PendingRequest& r) { return r.afterValue > valuesSet_; });
        requests.assign(std::make_move_iterator(requests_.begin()), std::make_move_iterator(ready));
        requests_.erase(requests_.begin(), ready);
    }
    if (requests.empty())
        return;
    const ShowState state = current();
    for (const auto& pending : requests)
    {
        switch (pending.request)
        {
        case Request::State:
            publisher_.reply(pending.peer, state);
            break;
        case Request::Subscribe:
            publisher_.subscribe(pending.peer, state);
            break;
        case Request::Unsubscribe:
            publisher_.unsubscribe(pending.peer);
            break;
        }
    }
}

void ShowControl::stateChanged()
{
    publisher_.changed(current());
}

ShowState ShowControl::current() const
{
    const auto valueOf = [](const juce::Slider* slider) {
        return slider != nullptr ? static_cast<float>(slider->getValue()) : 0.0f;
    };
    ShowState state;
    state.playing = surface_.playing && surface_.playing();
    state.master = valueOf(surface_.master);
    state.config = valueOf(surface_.config);
    state.position = valueOf(surface_.position);
    state.peakWidth = valueOf(surface_.peakWidth);
    if (surface_.band != nullptr)
    {
        state.bandLow = static_cast<float>(surface_.band->getMinValue());
        state.bandHigh = static_cast<float>(surface_.band->getMaxValue());
    }
    state.dataSet = surface_.dataSetName ? surface_.dataSetName() : std::string();
    return state;
}
} // namespace skyhum::osc
