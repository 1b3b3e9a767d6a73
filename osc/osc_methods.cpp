// liblo's methods: the two original ones and the /skyhum/... address space.
// Each prints its trace line and posts what it received to the ShowControl.
#include "show_control.h"

#include "lo_arguments.h"
#include "printable_path.h"
#include "state_message.h"
#include "udp_port.h"

#include "core/controls.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace skyhum::osc
{
namespace
{
// The trace line of a message without arguments, in the form of the
// original methods' lines.
void traceBare(const char* path)
{
    std::printf("%s <- \n", path);
    std::fflush(stdout);
}

Peer senderOf(lo_message message)
{
    const lo_address source = lo_message_get_source(message);
    const char* host = source != nullptr ? lo_address_get_hostname(source) : nullptr;
    const char* port = source != nullptr ? lo_address_get_port(source) : nullptr;
    return {host != nullptr ? host : "", port != nullptr ? port : ""};
}

// The trace line of a message whose first argument is its one value, and
// that value; none when it is not a number, which has no place on a
// control. Infinities end at the range like any other value outside it.
std::optional<float> tracedNumber(const char* path, lo_arg** argv)
{
    const float value = floatAt(argv, 0);
    std::printf("%s <- f:%f \n", path, static_cast<double>(value));
    std::fflush(stdout);
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

// The one value of a control's or a knob's message, traced; a value that is
// not a number is refused, and the sender hears so.
std::optional<float> numberOf(ShowControl& owner, const char* path, lo_arg** argv, lo_message message)
{
    const auto value = tracedNumber(path, argv);
    if (!value)
        owner.refuse(path, "the value is not a number", senderOf(message));
    return value;
}

// The two original methods, which take the position ("omegaB_DM") and the
// configuration ("omegaVac") and, as they always have, pass over a value
// that is not a number without a word.
int osc_interp_handler(const char* path, const char*, lo_arg** argv, int, lo_message, void* userData)
{
    if (const auto value = tracedNumber(path, argv))
        static_cast<ShowControl*>(userData)->postValue(Control::Position, *value);
    return 0;
}

int osc_configuration_handler(const char* path, const char*, lo_arg** argv, int, lo_message, void* userData)
{
    // The configuration is the value with its fraction dropped, as it has
    // always been: dropped here, so that the control's rounding to its step
    // leaves it as it is. Limited to the control's range afterwards, it
    // ends where the limited value truncated did, infinities included.
    if (const auto value = tracedNumber(path, argv))
        static_cast<ShowControl*>(userData)->postValue(Control::Configuration, std::trunc(*value));
    return 0;
}

int osc_value_handler(const char* path, const char*, lo_arg** argv, int, lo_message message, void* userData)
{
    const auto* method = static_cast<const ShowControl::ValueMethod*>(userData);
    if (const auto value = numberOf(*method->owner, path, argv, message))
        method->owner->postValue(method->control, *value);
    return 0;
}

// A universe's knob: limited to the box where it acts, as a slider's value
// is limited to its range.
int osc_knob_handler(const char* path, const char*, lo_arg** argv, int, lo_message message, void* userData)
{
    const auto* method = static_cast<const ShowControl::KnobMethod*>(userData);
    if (const auto value = numberOf(*method->owner, path, argv, message))
        method->owner->postKnob(method->knob, static_cast<float>(*value / method->perKnobUnit), senderOf(message));
    return 0;
}

int osc_band_handler(const char* path, const char*, lo_arg** argv, int, lo_message message, void* userData)
{
    auto* control = static_cast<ShowControl*>(userData);
    const float low = floatAt(argv, 0);
    const float high = floatAt(argv, 1);
    std::printf("%s <- f:%f f:%f \n", path, static_cast<double>(low), static_cast<double>(high));
    std::fflush(stdout);
    if (std::isnan(low) || std::isnan(high))
        control->refuse(path, "a value is not a number", senderOf(message));
    else if (low > high)
        control->refuse(path, "its low value " + core::numberText(low) + " is above its high value " + core::numberText(high),
                        senderOf(message));
    else
        control->postBand(low, high);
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

// Play or stop as a controller's button sends it: a value on press, 0 on
// release. The release only leaves its trace line; acting on it would undo
// the press, or stop a show whose Play button was just let go. A value that
// is not a number is neither, and is refused as on every other address.
template <bool play>
int osc_button_handler(const char* path, const char*, lo_arg** argv, int, lo_message message, void* userData)
{
    auto* control = static_cast<ShowControl*>(userData);
    const auto value = numberOf(*control, path, argv, message);
    if (value && *value != 0.0f)
        control->postTransport(play);
    return 0;
}

// A cue in one message, so that a show's step cannot be half-received:
// configuration, position, master and a play flag (1 plays, 0 leaves the
// play state). A cue with a value that is not a number, or another flag, is
// ignored whole: acting on part of it would leave the show somewhere no cue
// put it.
int osc_cue_handler(const char* path, const char*, lo_arg** argv, int, lo_message message, void* userData)
{
    auto* control = static_cast<ShowControl*>(userData);
    const float configuration = floatAt(argv, 0);
    const float position = floatAt(argv, 1);
    const float master = floatAt(argv, 2);
    const float flag = floatAt(argv, 3);
    std::printf("%s <- f:%f f:%f f:%f f:%f \n", path, static_cast<double>(configuration),
                static_cast<double>(position), static_cast<double>(master), static_cast<double>(flag));
    std::fflush(stdout);
    if (std::isnan(configuration) || std::isnan(position) || std::isnan(master))
        control->refuse(path, "a value is not a number", senderOf(message));
    else if (flag != 0.0f && flag != 1.0f)
        control->refuse(path, "its play flag " + core::numberText(flag) + " is neither 1 (play) nor 0 (leave as is)",
                        senderOf(message));
    else
        control->postCue(configuration, position, master, flag == 1.0f);
    return 0;
}

// A request's trace line and whom to answer: the sender, or with one int
// argument the sender's host at that port, for tools such as oscsend that
// cannot receive on the port they send from. Nothing for a port that
// cannot be one.
std::optional<Peer> requester(ShowControl& control, const char* path, int argc, lo_arg** argv, lo_message message)
{
    Peer peer = senderOf(message);
    if (argc == 0)
    {
        traceBare(path);
        return peer;
    }
    const int port = intAt(argv, 0);
    std::printf("%s <- i:%d \n", path, port);
    std::fflush(stdout);
    if (port < 1 || port > highestPort)
    {
        control.refuse(path, std::to_string(port) + " is not a UDP port", peer);
        return std::nullopt;
    }
    peer.port = std::to_string(port);
    return peer;
}

// Another data set, by folder or shipped name. The path comes from whoever
// sent it, so its trace line is escaped and cut like an unknown path.
// /skyhum/data and /skyhum/universe: the text goes to the program as sent;
// the trace shows it escaped.
template <void (ShowControl::*post)(std::string, Peer)>
int osc_set_handler(const char* path, const char*, lo_arg** argv, int, lo_message message, void* userData)
{
    const char* argument = stringAt(argv, 0);
    std::printf("%s <- s:%s \n", path, printablePath(argument).c_str());
    std::fflush(stdout);
    (static_cast<ShowControl*>(userData)->*post)(argument, senderOf(message));
    return 0;
}

template <ShowControl::Request request>
int osc_request_handler(const char* path, const char*, lo_arg** argv, int argc, lo_message message, void* userData)
{
    auto* control = static_cast<ShowControl*>(userData);
    if (auto peer = requester(*control, path, argc, argv, message))
        control->postRequest(request, std::move(*peer));
    return 0;
}
// Whatever no method took. Under /skyhum/ the sender (and every subscriber)
// hears why; other addresses are another program's business.
int osc_refused_handler(const char* path, const char* types, lo_arg** argv, int argc, lo_message message,
                        void* userData)
{
    if (std::strncmp(path, ownAddressPrefix, std::strlen(ownAddressPrefix)) != 0)
        return 0;
    std::printf("%s <- %s\n", printablePath(path).c_str(), tracedArguments(types, argv, argc).c_str());
    std::fflush(stdout);
    static_cast<ShowControl*>(userData)->refuseUnknown(path, types, senderOf(message));
    return 0;
}
} // namespace

void ShowControl::addMethods(lo_server server)
{
    lo_server_add_method(server, "omegaB_DM", "fsf", osc_interp_handler, this);
    lo_server_add_method(server, "omegaVac", "fsf", osc_configuration_handler, this);
    // The same two for tools that put a slash before every address, with
    // the one value they use.
    lo_server_add_method(server, "/omegaB_DM", "f", osc_interp_handler, this);
    lo_server_add_method(server, "/omegaVac", "f", osc_configuration_handler, this);
    for (std::size_t control = 0; control < core::singleValueControlCount; control++)
    {
        // liblo converts other numeric types (an int, a double) to the
        // float the type string asks for; anything else reaches no handler.
        add(server, core::controlTable[control].oscAddress, "f", osc_value_handler, &methods_[control]);
    }
    add(server, core::rowOf(Control::Band).oscAddress, "ff", osc_band_handler, this);
    for (std::size_t knob = 0; knob < core::lambdaCdmKnobCount; knob++)
        add(server, core::universeKnobTable[knob].oscAddress, "f", osc_knob_handler, &knobMethods_[knob]);
    // The same knobs by the other names the universe's text takes (H0, N_ur).
    for (KnobMethod& alias : aliasMethods_)
        add(server, alias.address.c_str(), "f", osc_knob_handler, &alias);
    add(server, "/skyhum/play", "", osc_play_handler, this);
    add(server, "/skyhum/stop", "", osc_stop_handler, this);
    // "i" reaches these too, as a float.
    add(server, "/skyhum/play", "f", osc_button_handler<true>, this);
    add(server, "/skyhum/stop", "f", osc_button_handler<false>, this);
    // "ifff" reaches it too: liblo turns the int into the float asked for.
    add(server, "/skyhum/cue", "ffff", osc_cue_handler, this);
    if (dataSets_ != nullptr)
    {
        add(server, dataAddress, "s", osc_set_handler<&ShowControl::postDataSet>, this);
        add(server, universeAddress, "s", osc_set_handler<&ShowControl::postUniverse>, this);
    }
    for (const char* types : {"", "i"})
    {
        add(server, "/skyhum/state", types, osc_request_handler<Request::State>, this);
        add(server, subscribeAddress, types, osc_request_handler<Request::Subscribe>, this);
        add(server, "/skyhum/unsubscribe", types, osc_request_handler<Request::Unsubscribe>, this);
    }
    // Last: liblo offers a message to this one only when no method above
    // took it.
    lo_server_add_method(server, nullptr, nullptr, osc_refused_handler, this);
}

void ShowControl::refuseUnknown(const char* path, const char* types, const Peer& sender)
{
    refuse(path, refusalReason(path, types, accepted_), sender);
}

void ShowControl::add(lo_server server, const char* path, const char* types, lo_method_handler handler, void* data)
{
    lo_server_add_method(server, path, types, handler, data);
    accepted_[path].push_back(types);
}
} // namespace skyhum::osc
