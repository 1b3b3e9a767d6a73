// A controller for the remote control's tests: a liblo server of its own
// that keeps every /skyhum/state message sent to it, in order of arrival,
// and counts the /skyhum/error messages.
#pragma once

#include "osc/state_message.h"
#include "../common/state_arguments.h"

#include <lo/lo.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace skyhum::core
{
// How a failing comparison shows a state.
inline void PrintTo(const ShowState& s, std::ostream* out)
{
    *out << "{" << (s.playing ? "playing" : "stopped") << " master " << s.master << " config " << s.config
         << " position " << s.position << " peak width " << s.peakWidth << " band " << s.bandLow << ".."
         << s.bandHigh << " \"" << s.dataSet << "\"}";
}
} // namespace skyhum::core

class StateReceiver
{
public:
    struct Reply
    {
        std::string fromPort;
        skyhum::core::ShowState state;
    };

    StateReceiver() : server_(lo_server_new(nullptr, nullptr))
    {
        if (server_ == nullptr)
            throw std::runtime_error("cannot make a controller's server");
        lo_server_add_method(server_, skyhum::osc::stateAddress, skyhum::osc::stateTypes, &StateReceiver::handle,
                             this);
        lo_server_add_method(server_, "/skyhum/error", "s", &StateReceiver::handleError, this);
        lo_server_add_method(server_, skyhum::osc::universeAddress, skyhum::osc::universeTypes,
                             &StateReceiver::handleUniverse, this);
        lo_server_add_method(server_, skyhum::osc::textbookAddress, skyhum::osc::textbookTypes,
                             &StateReceiver::handleTextbook, this);
    }
    ~StateReceiver() { lo_server_free(server_); }
    StateReceiver(const StateReceiver&) = delete;
    StateReceiver& operator=(const StateReceiver&) = delete;

    int port() const { return lo_server_get_port(server_); }
    // Its socket, to send from, so that answers come back to it.
    lo_server server() const { return server_; }

    // Receives until `count` replies are held in all or `timeout` is over;
    // returns whether they are.
    bool receive(std::size_t count, std::chrono::milliseconds timeout)
    {
        return receiveUntil([this] { return replies_.size(); }, count, timeout);
    }
    // Receives until `count` messages, replies and errors together, are
    // held in all or `timeout` is over; returns whether they are.
    bool receiveAny(std::size_t count, std::chrono::milliseconds timeout)
    {
        return receiveUntil([this] { return replies_.size() + errors_.size(); }, count, timeout);
    }

    const std::vector<Reply>& replies() const { return replies_; }
    // The texts of the /skyhum/error messages received, in order.
    const std::vector<std::string>& errors() const { return errors_; }
    // Receives until `count` errors are held or `timeout` is over.
    bool receiveErrors(std::size_t count, std::chrono::milliseconds timeout)
    {
        return receiveUntil([this] { return errors_.size(); }, count, timeout);
    }
    // The values of the /skyhum/universe messages received, in order.
    const std::vector<std::array<float, skyhum::core::lambdaCdmKnobCount>>& universes() const { return universes_; }
    bool receiveUniverses(std::size_t count, std::chrono::milliseconds timeout)
    {
        return receiveUntil([this] { return universes_.size(); }, count, timeout);
    }
    // The values of the /skyhum/textbook messages received, in order.
    const std::vector<std::array<float, skyhum::core::textbookKnobCount>>& textbooks() const { return textbooks_; }
    bool receiveTextbooks(std::size_t count, std::chrono::milliseconds timeout)
    {
        return receiveUntil([this] { return textbooks_.size(); }, count, timeout);
    }
    // Sends from this controller's own socket, so that replies come back here.
    void sendText(const lo_address to, const char* path, const std::string& text)
    {
        lo_send_from(to, server_, LO_TT_IMMEDIATE, path, "s", text.c_str());
    }

private:
    // How long one wait for a message lasts before the deadline is checked.
    static constexpr int pollMilliseconds = 50;

    // Receives until `held()` reaches `count` or `timeout` is over; returns
    // whether it did.
    bool receiveUntil(const std::function<std::size_t()>& held, std::size_t count, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (held() < count && std::chrono::steady_clock::now() < deadline)
            lo_server_recv_noblock(server_, pollMilliseconds);
        return held() >= count;
    }
    static int handle(const char*, const char*, lo_arg** argv, int, lo_message message, void* self)
    {
        Reply reply;
        const lo_address source = lo_message_get_source(message);
        if (source != nullptr && lo_address_get_port(source) != nullptr)
            reply.fromPort = lo_address_get_port(source);
        reply.state = skyhum::test::stateFromArguments(argv);
        static_cast<StateReceiver*>(self)->replies_.push_back(reply);
        return 0;
    }

    static int handleError(const char*, const char*, lo_arg** argv, int, lo_message, void* self)
    {
        static_cast<StateReceiver*>(self)->errors_.push_back(&argv[0]->s);
        return 0;
    }

    static int handleUniverse(const char*, const char*, lo_arg** argv, int, lo_message, void* self)
    {
        static_cast<StateReceiver*>(self)->universes_.push_back(skyhum::test::universeFromArguments(argv));
        return 0;
    }

    static int handleTextbook(const char*, const char*, lo_arg** argv, int, lo_message, void* self)
    {
        static_cast<StateReceiver*>(self)->textbooks_.push_back(skyhum::test::textbookFromArguments(argv));
        return 0;
    }

    lo_server server_;
    std::vector<Reply> replies_;
    std::vector<std::array<float, skyhum::core::textbookKnobCount>> textbooks_;
    std::vector<std::array<float, skyhum::core::lambdaCdmKnobCount>> universes_;
    std::vector<std::string> errors_;
};
