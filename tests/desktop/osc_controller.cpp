/*
 * Plays the part of a remote control: sends OSC messages to the program and keeps what comes back.
 * One liblo server is used both to send and to receive. Incoming messages are handled while
 * waitFor polls that server, on the caller's thread; handle then appends them to received_, which
 * waitFor and askForState search by index. The waits for a state or a universe all go through
 * askForState, which repeats its request until an answer suits.
 */
#include "osc_controller.h"

#include "state_arguments.h"


#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>


// The null port lets liblo pick a free one. program_ is built from host_, because the parameter
// has been moved from by then.
OscController::OscController(std::string host, int port)
    : host_(std::move(host)), port_(port), server_(lo_server_new(nullptr, nullptr)),
      program_(lo_address_new(host_.c_str(), std::to_string(port).c_str()))
{
    if (server_ == nullptr || program_ == nullptr)
        throw std::runtime_error("cannot make an OSC controller");
    // A null path and null types match every message. The server keeps `this`, so the controller
    // must stay at the same address while the server lives.
    lo_server_add_method(server_, nullptr, nullptr, &OscController::handle, this);
}

OscController::~OscController()
{
    lo_address_free(program_);
    lo_server_free(server_);
}

// Arguments come as text and are converted by their type letter: "f" with {"0.8"} sends the float
// 0.8. Text that is no number is sent as 0, not refused.
void OscController::send(const std::string& path, const std::string& types, const std::vector<std::string>& args)
{
    if (args.size() != types.size())
        throw std::invalid_argument("one argument per type");
    lo_message message = lo_message_new();
    for (std::size_t i = 0; i < types.size(); i++)
    {
        const char* text = args[i].c_str();
        switch (types[i])
        {
        case 'f':
            lo_message_add_float(message, std::strtof(text, nullptr));
            break;
        case 'd':
            lo_message_add_double(message, std::strtod(text, nullptr));
            break;
        case 'i':
            lo_message_add_int32(message, static_cast<int32_t>(std::strtol(text, nullptr, 10)));
            break;
        case 's':
            lo_message_add_string(message, text);
            break;
        default:
            lo_message_free(message);
            throw std::invalid_argument("unknown type");
        }
    }
    // Sent from server_ so that the program sees its port as the source, and a reply to the sender
    // arrives where waitFor listens.
    const int sent = lo_send_message_from(program_, server_, path.c_str(), message);
    lo_message_free(message);
    if (sent < 0)
        throw std::runtime_error("cannot send " + path);
}

// Sends the bytes as they are, without liblo, so a test can send what is not valid OSC. The socket
// is a temporary one: an answer to it would not reach received_.
void OscController::sendRaw(const std::string& bytes)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found) != 0)
        throw std::runtime_error("cannot resolve " + host_);
    const int fd = socket(found->ai_family, SOCK_DGRAM, 0);
    const auto sent = sendto(fd, bytes.data(), bytes.size(), 0, found->ai_addr, found->ai_addrlen);
    close(fd);
    freeaddrinfo(found);
    // If socket() failed, sendto returned -1, and that is reported here too.
    if (sent != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("cannot send a datagram");
}

int OscController::handle(const char* path, const char* types, lo_arg** argv, int, lo_message message, void* self)
{
    auto* controller = static_cast<OscController*>(self);
    Received received;
    received.path = path;
    const lo_address source = lo_message_get_source(message);
    if (source != nullptr && lo_address_get_port(source) != nullptr)
        received.fromPort = lo_address_get_port(source);
    // The types are checked before argv is decoded, since the decoders rely on them. A message
    // that fits no case is still recorded, with its path and port only.
    const std::string typeString = types;
    if (received.path == skyhum::osc::stateAddress && typeString == skyhum::osc::stateTypes)
        received.state = skyhum::test::stateFromArguments(argv);
    else if (received.path == skyhum::osc::universeAddress && typeString == skyhum::osc::universeTypes)
        received.universe = skyhum::test::universeFromArguments(argv);
    else if (typeString == "s")
        received.text = reinterpret_cast<const char*>(argv[0]);
    controller->received_.push_back(received);
    return 0;
}

// Looks through the messages from index `from` on, then polls for more. Each message is shown to
// `wanted` once, in order of arrival, which lets askForState count replies inside its predicate.
// With no time left it still checks what is already there before giving up.
std::optional<OscController::Received> OscController::waitFor(const std::function<bool(const Received&)>& wanted,
                                                              std::chrono::milliseconds timeout, std::size_t from)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (std::size_t looked = from;;)
    {
        for (; looked < received_.size(); looked++)
            if (wanted(received_[looked]))
                return received_[looked];
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        // Waits at most 50 ms at a time, then looks again at the messages and the deadline.
        lo_server_recv_noblock(server_, static_cast<int>(std::min<long long>(left.count(), 50)));
    }
}

std::optional<skyhum::core::ShowState> OscController::waitForState(
    const std::function<bool(const skyhum::core::ShowState&)>& wanted, std::chrono::milliseconds timeout)
{
    return askForState(false, wanted, timeout);
}

std::optional<skyhum::core::ShowState> OscController::waitForWholeState(
    const std::function<bool(const skyhum::core::ShowState&)>& wanted, std::chrono::milliseconds timeout)
{
    return askForState(true, wanted, timeout);
}

// Asks again each round, since a reply tells the state only at that moment. At the deadline it
// returns the last state seen even if `wanted` refused it, so callers must check the value; it is
// empty only if no usable reply came. At least one round runs, and a round may pass the deadline
// by up to about 500 ms.
std::optional<skyhum::core::ShowState> OscController::askForState(
    bool whole, const std::function<bool(const skyhum::core::ShowState&)>& wanted, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto isState = [](const Received& r) { return r.path == skyhum::osc::stateAddress; };
    const int requests = whole ? 2 : 1;
    std::optional<skyhum::core::ShowState> last;
    do
    {
        // Taken before sending, so that messages already received are not mistaken for answers.
        const std::size_t before = received_.size();
        for (int request = 0; request < requests; request++)
            send(skyhum::osc::stateAddress);
        int replies = 0;
        // The result is not needed: whatever arrived is examined below, even when a reply is
        // missing.
        waitFor([&](const Received& r) { return isState(r) && ++replies == requests; }, std::chrono::milliseconds(500),
                before);
        for (std::size_t i = before; i < received_.size(); i++)
        {
            if (!isState(received_[i]))
                continue;
            skyhum::core::ShowState state = received_[i].state;
            if (whole)
            {
                // Whole once the next reply is in: the universe came between.
                std::size_t next = i + 1;
                // With state, universe, state received, the first state has its next reply two
                // places on and takes the universe in between. The second has no later reply, so
                // the loop ends there and a new round asks again.
                while (next < received_.size() && !isState(received_[next]))
                    next++;
                if (next == received_.size())
                    break;
                for (std::size_t between = i + 1; between < next; between++)
                    if (received_[between].path == skyhum::osc::universeAddress)
                        state.universe = received_[between].universe;
            }
            last = state;
            if (wanted(*last))
                return last;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return last;
}

std::optional<std::array<float, skyhum::core::lambdaCdmKnobCount>> OscController::waitForUniverse(
    const std::function<bool(const std::array<float, skyhum::core::lambdaCdmKnobCount>&)>& wanted,
    std::chrono::milliseconds timeout)
{
    // A state without a universe never satisfies this, but on timeout the last universe seen is
    // returned, wanted or not.
    const auto state = askForState(
        true, [&](const skyhum::core::ShowState& s) { return s.universe && wanted(*s.universe); }, timeout);
    return state ? state->universe : std::nullopt;
}

std::optional<skyhum::core::ShowState> OscController::state(std::chrono::milliseconds timeout)
{
    return waitForState([](const skyhum::core::ShowState&) { return true; }, timeout);
}

const std::string stateTrace = "/skyhum/state <- \n";

std::string withoutStateTraces(std::string text)
{
    // The search resumes where the text was cut, because a trace that followed directly has moved
    // to that place.
    for (auto at = text.find(stateTrace); at != std::string::npos; at = text.find(stateTrace, at))
        text.erase(at, stateTrace.size());
    return text;
}

// Leaves out whether it plays and the universe, so comparing Values ignores both.
Values valuesOf(const skyhum::core::ShowState& s)
{
    return {s.master, s.config, s.position, s.peakWidth, s.bandLow, s.bandHigh};
}

std::ostream& operator<<(std::ostream& out, const Values& v)
{
    return out << "master " << v.master << ", config " << v.config << ", position " << v.position
               << ", peak width " << v.peakWidth << ", band " << v.bandLow << ".." << v.bandHigh;
}
