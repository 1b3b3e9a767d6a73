// An OSC packet (a message or a bundle) as the server's socket hands it to
// liblo, through the remote control's methods into a stand-in for the
// program, and delivered as the program's thread would.
#include "fuzz_input.h"

#include "osc/show_control.h"

#include <cmath>

namespace
{
using namespace skyhum;

class Program : public core::ShowTarget, public osc::DataSetTarget
{
public:
    void setValue(core::Control control, double value) override
    {
        // The handlers refuse what is not a number; what reaches a control
        // is a value its range can take in.
        if (std::isnan(value) || static_cast<std::size_t>(control) >= core::singleValueControlCount)
            std::abort();
    }
    void setBand(double low, double high) override
    {
        if (std::isnan(low) || std::isnan(high))
            std::abort();
    }
    // A universe plays alone, so that the knobs' messages and the replies
    // that carry its values are fuzzed too.
    bool setKnob(std::size_t knob, double value) override
    {
        if (std::isnan(value) || knob >= core::universeKnobCount)
            std::abort();
        state_.universe->at(knob) = static_cast<float>(value);
        return true;
    }
    void play() override { state_.playing = true; }
    void stop() override { state_.playing = false; }
    core::ShowState state() const override { return state_; }
    void dataSetRequested(const std::string&, const osc::Peer&) override {}
    void universeRequested(const std::string&, const osc::Peer&) override {}

private:
    core::ShowState state_{false, 0, 0, 0, 0, 0, 0, "", std::array<float, core::lambdaCdmKnobCount>{}};
};

// Replies go nowhere: what matters is that making them is sound.
class NoOutput : public osc::OscOutput
{
public:
    bool send(const osc::Peer&, const char*, lo_message) override { return true; }
};

void quiet(int, const char*, const char*) {}

struct Server
{
    Program program;
    osc::StatePublisher publisher{std::make_unique<NoOutput>()};
    osc::ShowControl control{program, publisher, [] {}, &program};
    lo_server server = lo_server_new_with_proto(nullptr, LO_UDP, quiet);

    Server()
    {
        if (server == nullptr)
            std::abort();
        // A bundle timed for later would wait in liblo for a receiving loop
        // this target has not; handed over at once, its messages are fuzzed
        // like any other.
        lo_server_enable_queue(server, 0, 1);
        control.addMethods(server);
    }
    ~Server() { lo_server_free(server); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Server server;
    std::vector<std::uint8_t> packet(data, data + size);
    server.control.packetBegins();
    lo_server_dispatch_data(server.server, packet.data(), packet.size());
    server.control.packetEnds();
    server.control.deliver();
    return 0;
}
