// A show controller in the test process: a liblo server of its own, so that
// the program's replies and updates come back to it, and the messages it
// sends are built like oscsend's, from a type string and argument texts.
#pragma once

#include "osc/state_message.h"

#include <lo/lo.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class OscController
{
public:
    // A controller that talks to the program at host:port.
    explicit OscController(std::string host = "127.0.0.1", int port = 7770);
    ~OscController();
    OscController(const OscController&) = delete;
    OscController& operator=(const OscController&) = delete;

    // Sends `path` with arguments of `types` ('f', 'i', 'd' or 's') read
    // from `args`, as oscsend does.
    void send(const std::string& path, const std::string& types = "", const std::vector<std::string>& args = {});
    // Sends raw bytes as one datagram.
    void sendRaw(const std::string& bytes);

    // A message this controller received.
    struct Received
    {
        std::string path;
        std::string fromPort;
        skyhum::core::ShowState state; // for /skyhum/state
        std::string text;             // for /skyhum/error
        std::array<float, skyhum::core::lambdaCdmKnobCount> universe{}; // for /skyhum/universe
    };

    // Waits up to `timeout` for a message that `wanted` accepts, looking at
    // the messages from index `from` of received() on; every message that
    // arrives meanwhile is kept there.
    std::optional<Received> waitFor(const std::function<bool(const Received&)>& wanted,
                                    std::chrono::milliseconds timeout, std::size_t from = 0);
    // Asks for the state until a reply satisfies `wanted`. Returns the last
    // reply (or nothing when none came at all).
    std::optional<skyhum::core::ShowState> waitForState(
        const std::function<bool(const skyhum::core::ShowState&)>& wanted, std::chrono::milliseconds timeout);
    // The same with the universe's values in the state while one plays
    // alone: they come in a message after the reply, which a second
    // request's reply, sent after it, closes.
    std::optional<skyhum::core::ShowState> waitForWholeState(
        const std::function<bool(const skyhum::core::ShowState&)>& wanted, std::chrono::milliseconds timeout);
    // The same for the universe's seven values, which follow each state
    // reply while a universe plays alone.
    std::optional<std::array<float, skyhum::core::lambdaCdmKnobCount>> waitForUniverse(
        const std::function<bool(const std::array<float, skyhum::core::lambdaCdmKnobCount>&)>& wanted,
        std::chrono::milliseconds timeout);
    // The state now.
    std::optional<skyhum::core::ShowState> state(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    const std::vector<Received>& received() const { return received_; }
    // The port this controller sends from and receives on.
    int port() const { return lo_server_get_port(server_); }

private:
    // Asks for the state until a reply satisfies `wanted`; `whole`: with
    // the universe's values that follow it.
    std::optional<skyhum::core::ShowState> askForState(
        bool whole, const std::function<bool(const skyhum::core::ShowState&)>& wanted,
        std::chrono::milliseconds timeout);
    static int handle(const char* path, const char* types, lo_arg** argv, int argc, lo_message message, void* self);

    std::string host_;
    int port_;
    lo_server server_;
    lo_address program_;
    std::vector<Received> received_;
};

// The trace line the program prints for each /skyhum/state request, and its
// stdout without those lines: the tests ask for the state while they wait,
// as often as the machine's speed makes them.
extern const std::string stateTrace;
std::string withoutStateTraces(std::string text);

// The six values of a state that the sliders hold, compared exactly and
// printed readably.
struct Values
{
    float master, config, position, peakWidth, bandLow, bandHigh;
    bool operator==(const Values& o) const
    {
        return master == o.master && config == o.config && position == o.position && peakWidth == o.peakWidth &&
               bandLow == o.bandLow && bandHigh == o.bandHigh;
    }
};
Values valuesOf(const skyhum::core::ShowState& s);
std::ostream& operator<<(std::ostream& out, const Values& v);
