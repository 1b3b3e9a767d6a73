// Show control: the hand-over from the OSC server thread to the delivery
// thread, and the /skyhum/... address space that lets a show tool drive
// every control and read the state back.
//
// Every handler, the two original methods' included, prints its trace line
// and posts what it received as one event into a single queue, in the order
// the server thread received it. The delivery thread takes the events out
// and acts on them in that order: values go to their controls, play and stop
// to the transport, and a request is answered with the state at its place in
// the sequence, through the state publisher, which does the sending. So a
// controller that sends "/skyhum/master 0.8", "/skyhum/play", "/skyhum/state"
// hears 0.8 playing, and gets back exactly the values it sent before asking.
//
// Subscribers hear of whole changes only: a bundle's messages are handed
// over together, and the update for what one delivery did is sent once it
// is all done, so no update carries a state that no sender asked for. A
// message under /skyhum/ that cannot be taken is answered, to its sender
// and to every subscriber, with /skyhum/error and the reason.
#pragma once

#include "data_set_target.h"
#include "refused_message.h"
#include "core/show_target.h"
#include "state_publisher.h"

#include <lo/lo.h>

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace skyhum::osc
{
using core::Control;
using core::ShowTarget;

class ShowControl
{
public:
    enum class Request
    {
        State,
        Subscribe,
        Unsubscribe,
    };

    // Events past this many waiting ones are dropped, as a busy UDP receiver
    // drops packets, so that a flood cannot grow memory while the delivery
    // thread is busy. Values that follow other values fold into them and so
    // are never dropped; requests are held to the publisher's own limit.
    static constexpr std::size_t maxWaitingEvents = 4096;

    // `wake` is called on the server thread whenever an event waits; it must
    // get deliver() called on the delivery thread.
    // `dataSets`, when not null, gets the requests for another set: a folder
    // or shipped set (/skyhum/data) or a universe (/skyhum/universe).
    ShowControl(ShowTarget& target, StatePublisher& publisher, std::function<void()> wake,
                DataSetTarget* dataSets = nullptr);
    ShowControl(const ShowControl&) = delete;
    ShowControl& operator=(const ShowControl&) = delete;

    // Registers the two original methods and the /skyhum/... ones on the
    // server (osc_methods.cpp).
    void addMethods(lo_server server);

    // Server thread: events, in the order received.
    void postValue(Control control, float value);
    void postBand(float low, float high);
    // A knob of the universe playing, and who turned it, to hear when no
    // universe plays.
    void postKnob(std::size_t knob, float value, Peer sender);
    void postTransport(bool play);
    // A show's cue: configuration, position and master, set in that order,
    // then Play when `play` (the play state is left as it is otherwise).
    void postCue(float configuration, float position, float master, bool play);
    void postRequest(Request request, Peer peer);
    // Another data set: a folder or a shipped set's name, and its sender.
    void postDataSet(std::string argument, Peer sender);
    // A set (or one universe) for the emulator to compute, and its sender.
    void postUniverse(std::string text, Peer sender);

    // Delivery thread: acts on every event posted so far, in order. Events
    // posted meanwhile wait for the next call.
    void deliver();
    // Delivery thread: a value or the playing state changed, by whatever
    // means, so subscribers get the new state (at the end of a delivery,
    // for the changes a delivery makes).
    void stateChanged();

    // Server or delivery thread: a message that was not taken, or a knob
    // turned while no universe plays. `reason` says why; the
    // sender and every subscriber are told.
    void refuse(const char* path, const std::string& reason, const Peer& sender);
    // Server thread: the message no method took.
    void refuseUnknown(const char* path, const char* types, const Peer& sender);
    // Server thread: a packet (a message, or a bundle and all it holds)
    // begins or ends; what it brought is handed over together at its end.
    void packetBegins();
    void packetEnds();

    // What a value method's handler is given: whom to hand the value to,
    // for which control.
    struct ValueMethod
    {
        ShowControl* owner;
        Control control;
    };
    // A knob's method, by the knob's name or by another name the universe's
    // text takes for it, whose value is `perKnobUnit` times the knob's.
    struct KnobMethod
    {
        ShowControl* owner;
        std::size_t knob;
        double perKnobUnit = 1.0;
        std::string address;
    };

private:
    struct Event
    {
        enum class Kind
        {
            Values,
            Play,
            Stop,
            Request,
            Cue,
            DataSet,
            Universe,
        };
        explicit Event(Kind k) : kind(k) {}

        Kind kind;
        // Values: the latest of each control and of the band among values
        // received one after another. The controls are independent, so
        // setting only the latest of each is what setting them all would
        // leave, with less work for the delivery thread.
        std::array<std::optional<float>, core::singleValueControlCount> values{};
        std::optional<std::pair<float, float>> band;
        // The latest value of each knob, likewise; the last one's sender.
        std::array<std::optional<float>, core::lambdaCdmKnobCount> knobs{};
        // Cue: configuration, position, master; then whether to play.
        std::array<float, 3> cue{};
        bool cuePlays = false;
        // Request, and DataSet's, Universe's and a knob's sender.
        Request request = Request::State;
        Peer peer;
        // DataSet's folder or name; Universe's description.
        std::string argument;
    };

    // Holds the event for the end of its packet, or hands it over at once.
    void post(Event&& event);
    // Appends to the queue, or folds values into the values at its end;
    // with mutex_ held.
    void queue(Event&& event);
    void act(const Event& event);
    // Registers a method and notes the types its address takes.
    void add(lo_server server, const char* path, const char* types, lo_method_handler handler, void* data);

    ShowTarget& target_;
    StatePublisher& publisher_;
    std::function<void()> wake_;
    DataSetTarget* dataSets_;
    std::array<ValueMethod, core::singleValueControlCount> methods_;
    std::array<KnobMethod, core::lambdaCdmKnobCount> knobMethods_;
    // Made whole in the constructor: liblo holds pointers into it.
    std::vector<KnobMethod> aliasMethods_;

    AcceptedTypes accepted_; // written before the server runs, then read only

    std::mutex mutex_;
    std::deque<Event> events_;
    std::size_t waitingRequests_ = 0;

    // Server thread only: the events of the packet being received.
    bool inPacket_ = false;
    std::deque<Event> packetEvents_;

    // Delivery thread only: inside deliver(), and whether what it did
    // changed the state.
    bool delivering_ = false;
    bool changedWhileDelivering_ = false;
};
} // namespace skyhum::osc
