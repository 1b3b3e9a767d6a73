// The ordered hand-over from the server thread to the delivery thread, and
// what the delivery thread does with each event.
#include "show_control.h"

#include "printable_path.h"

#include "core/controls.h"
#include "core/universe_description.h"

#include <cstdio>
#include <string>

namespace skyhum::osc
{
ShowControl::ShowControl(ShowTarget& target, StatePublisher& publisher, std::function<void()> wake,
                         DataSetTarget* dataSets)
    : target_(target), publisher_(publisher), wake_(std::move(wake)), dataSets_(dataSets)
{
    // Each record carries this object's address, so the object must stay where it is for as long
    // as the records are in use.
    for (std::size_t control = 0; control < core::singleValueControlCount; control++)
        methods_[control] = {this, static_cast<Control>(control)};
    for (std::size_t knob = 0; knob < core::lambdaCdmKnobCount; knob++)
        knobMethods_[knob] = {this, knob, 1.0, core::universeKnobTable[knob].oscAddress};
    for (const core::KnobAlias& alias : core::knobAliases())
        aliasMethods_.push_back({this, alias.knob, alias.perKnobUnit, std::string(universeAddress) + "/" + std::string(alias.name)});
}

// Sets one slot and leaves the others unset, which is how queue() knows what to merge and act()
// what to apply.
void ShowControl::postValue(Control control, float value)
{
    Event event{Event::Kind::Values};
    event.values[static_cast<std::size_t>(control)] = value;
    post(std::move(event));
}

// Keeps the sender, unlike postValue(), because the target can turn a knob down and refuse() then
// needs someone to answer.
void ShowControl::postKnob(std::size_t knob, float value, Peer sender)
{
    Event event{Event::Kind::Values};
    event.knobs[knob] = value;
    event.peer = std::move(sender);
    post(std::move(event));
}

void ShowControl::postBand(float low, float high)
{
    Event event{Event::Kind::Values};
    event.band = {low, high};
    post(std::move(event));
}

// Also a barrier to merging: 0.2, play, 0.8 stay three events, whereas 0.2 followed directly by
// 0.8 for the same control leaves only 0.8.
void ShowControl::postTransport(bool play)
{
    post(Event{play ? Event::Kind::Play : Event::Kind::Stop});
}

// One event for the whole cue, so that nothing from another message can be acted on between its
// values and its start.
void ShowControl::postCue(float configuration, float position, float master, bool play)
{
    Event event{Event::Kind::Cue};
    event.cue = {configuration, position, master};
    event.cuePlays = play;
    post(std::move(event));
}

void ShowControl::postRequest(Request request, Peer peer)
{
    Event event{Event::Kind::Request};
    event.request = request;
    event.peer = std::move(peer);
    post(std::move(event));
}

void ShowControl::postDataSet(std::string argument, Peer sender)
{
    Event event{Event::Kind::DataSet};
    event.argument = std::move(argument);
    event.peer = std::move(sender);
    post(std::move(event));
}

void ShowControl::postUniverse(std::string text, Peer sender)
{
    Event event{Event::Kind::Universe};
    event.argument = std::move(text);
    event.peer = std::move(sender);
    post(std::move(event));
}

// Inside a packet the event is only set aside, for packetEnds() to queue. inPacket_ and
// packetEvents_ are touched without the mutex, so posting and the packet calls belong on one
// thread.
void ShowControl::post(Event&& event)
{
    if (inPacket_)
    {
        packetEvents_.push_back(std::move(event));
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue(std::move(event));
    }
    // Called after the lock is released, because deliver() takes the same mutex and would
    // otherwise have to wait for this call to finish.
    wake_();
}

void ShowControl::packetBegins()
{
    inPacket_ = true;
}

// Queues everything the packet posted under one lock, so deliver() cannot take half a bundle, and
// wakes once however many events there were. A packet that posted nothing wakes nobody.
void ShowControl::packetEnds()
{
    inPacket_ = false;
    if (packetEvents_.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (Event& event : packetEvents_)
            queue(std::move(event));
    }
    packetEvents_.clear();
    wake_();
}

// The caller must hold mutex_. Values merge only into the last waiting event, never past another
// kind, so the order relative to play, cues and requests is kept.
void ShowControl::queue(Event&& event)
{
    if (event.kind == Event::Kind::Values && !events_.empty() && events_.back().kind == Event::Kind::Values)
    {
        // Nothing came between: the newer value replaces the older one
        // of its control, as if the delivery thread had set both.
        Event& run = events_.back();
        // Only slots that are set are copied: with control A at 0.5 waiting, B at 0.7 joins it,
        // and a later A at 0.6 replaces just the 0.5.
        for (std::size_t control = 0; control < core::singleValueControlCount; control++)
            if (event.values[control])
                run.values[control] = event.values[control];
        if (event.band)
            run.band = event.band;
        for (std::size_t knob = 0; knob < core::lambdaCdmKnobCount; knob++)
            if (event.knobs[knob])
            {
                run.knobs[knob] = event.knobs[knob];
                // The peer changes only along with a knob value: other values carry no sender and
                // would wipe out the address a refusal needs.
                run.peer = event.peer;
            }
        return;
    }
    // Tested after the merge, so a full queue whose last event holds values still takes newer
    // ones. Anything else is dropped without a report.
    if (events_.size() >= maxWaitingEvents)
        return;
    if (event.kind == Event::Kind::Request)
    {
        // Requests have their own, additional limit, counted from one deliver() to the next; a
        // dropped request does not count.
        if (waitingRequests_ >= StatePublisher::maxWaitingRequests)
            return;
        waitingRequests_++;
    }
    events_.push_back(std::move(event));
}

void ShowControl::deliver()
{
    std::deque<Event> events;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The swap empties the shared queue in one step, so the lock is held briefly; the request
        // count restarts with it.
        events.swap(events_);
        waitingRequests_ = 0;
    }
    // Acted on without the lock: the server thread goes on posting, and the
    // target's own notifications call stateChanged() meanwhile. Subscribers
    // hear once, when all of it is done.
    delivering_ = true;
    changedWhileDelivering_ = false;
    for (const Event& event : events)
        act(event);
    delivering_ = false;
    // The state is read after the last event, so ten changes in one batch give subscribers a
    // single update with the final values.
    if (changedWhileDelivering_)
        publisher_.changed(target_.state());
}

void ShowControl::act(const Event& event)
{
    switch (event.kind)
    {
    case Event::Kind::Values:
        for (std::size_t control = 0; control < core::singleValueControlCount; control++)
            if (event.values[control])
                target_.setValue(static_cast<Control>(control), static_cast<double>(*event.values[control]));
        if (event.band)
            target_.setBand(static_cast<double>(event.band->first), static_cast<double>(event.band->second));
        // The target is asked only about knobs that are set, and each one it turns down gets its
        // own error.
        for (std::size_t knob = 0; knob < core::lambdaCdmKnobCount; knob++)
            if (event.knobs[knob] && !target_.setKnob(knob, static_cast<double>(*event.knobs[knob])))
                refuse(core::universeKnobTable[knob].oscAddress,
                       "no universe plays alone; start one with --universe POINT or /skyhum/universe", event.peer);
        return;
    case Event::Kind::Play:
        target_.play();
        return;
    case Event::Kind::Stop:
        target_.stop();
        return;
    case Event::Kind::Cue:
        target_.setValue(Control::Configuration, static_cast<double>(event.cue[0]));
        target_.setValue(Control::Position, static_cast<double>(event.cue[1]));
        target_.setValue(Control::Master, static_cast<double>(event.cue[2]));
        // Play comes after the three values, so playback starts from them. A cue without it leaves
        // the transport as it was and does not stop it.
        if (event.cuePlays)
            target_.play();
        return;
    case Event::Kind::DataSet:
        // Without a data set target the request is dropped silently; the same holds for a
        // universe.
        if (dataSets_ != nullptr)
            dataSets_->dataSetRequested(event.argument, event.peer);
        return;
    case Event::Kind::Universe:
        if (dataSets_ != nullptr)
            dataSets_->universeRequested(event.argument, event.peer);
        return;
    case Event::Kind::Request:
        switch (event.request)
        {
        case Request::State:
            // Read at the request's turn in the queue, so the reply includes the values that
            // arrived before it.
            publisher_.reply(event.peer, target_.state());
            return;
        case Request::Subscribe:
            publisher_.subscribe(event.peer, target_.state());
            return;
        case Request::Unsubscribe:
            publisher_.unsubscribe(event.peer);
            return;
        }
        return;
    }
}

// The target may call this from within act(); during a delivery it only leaves a mark, which
// deliver() turns into one update at the end.
void ShowControl::stateChanged()
{
    if (delivering_)
    {
        changedWhileDelivering_ = true;
        return;
    }
    publisher_.changed(target_.state());
}

// Tells both the terminal and the sender. Only the path is escaped here, so the reason must
// already be printable text.
void ShowControl::refuse(const char* path, const std::string& reason, const Peer& sender)
{
    const std::string printable = printablePath(path);
    std::fprintf(stderr, "skyhum: %s ignored: %s\n", printable.c_str(), reason.c_str());
    publisher_.error(sender, printable + ": " + reason);
}

} // namespace skyhum::osc
