// The running program without its window: it owns the audio output, the
// remote control and the engine, builds them in that order (so standard
// output keeps its order: the channel line, then the peak table) and takes
// them down in reverse. It holds where the controls stand, and every way in
// (the panel's widgets, the keys, the remote control, the launch options)
// changes them through one entry, its core::ShowTarget; the panel only
// shows them.
//
// Everything here runs on the GUI thread, but for what the audio callback
// reads (the PlaybackState, through PortAudio's userData) and what the OSC
// server thread hands over (through the server's own queue).
#pragma once

#include "audio/audio_output.h"
#include "core/control_state.h"
#include "core/set_loader.h"
#include "core/shipped_weights.h"
#include "core/show_target.h"
#include "core/startup.h"
#include "core/universe_voice.h"
#include "core/universe_point.h"
#include "osc/osc_server.h"
#include "program_options.h"
#include "ui/panel_display.h"
#include "ui/presentation_display.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace skyhum::app
{
// How far a switch to another data set has come, for the window.
enum class SwitchProgress
{
    None,     // nothing was ready
    Switched, // the new set plays
    Refused,  // the set cannot be played; the old one plays on
};

// The remote control could not listen, and the program needs it; the
// message names the port and why.
class RemoteControlUnavailable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Program : public core::ShowTarget, public osc::DataSetTarget
{
public:
    // `userSet`: the set the user chose, read and checked already; none: the
    // shipped set, read leniently here. The controls' start values, then
    // the launch's (options.start) in the order a cue sets them
    // (configuration, position, master, band, peak width), each as a hand
    // would set it, then Play when the launch asks for it: all in effect
    // when it returns, before the remote control acts on any message. A
    // remote control that cannot listen is said on stderr and on the panel,
    // or, when the options require it, throws RemoteControlUnavailable
    // before the engine starts. `wakeRemoteControl` is called on the
    // OSC server's thread when messages wait; it must lead to
    // deliverRemoteControl() on the GUI thread. `wakeSwitch` is called on
    // the loader's thread when another data set is ready (or refused); it
    // must lead to deliverLoadedSet() on the GUI thread.
    Program(ui::PanelDisplay& panel, const ProgramOptions& options, std::optional<data::DataSet> userSet,
            std::function<void()> wakeRemoteControl, std::function<void()> wakeSwitch = {});
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // GUI thread: acts on the remote control's messages received so far.
    void deliverRemoteControl();

    // GUI thread, polled a few times a second: when the sound server or the
    // device went away under a playing stream, the panel shows it and the
    // remote control's subscribers learn that the sound stopped.
    void watchAudioOutput();
    // How often the window (or the headless loop) calls watchAudioOutput():
    // well within the two seconds a show's operator waits to be told.
    static constexpr int audioOutputWatchMilliseconds = 250;
    // How often a Play that found no output tries again, when the options
    // ask for it.
    static constexpr std::chrono::milliseconds playRetryInterval{2000};
    // GUI thread: another data set, which the user chose (a folder or a
    // shipped set's name; its manifest may name files anywhere). It is made
    // ready off this thread while the current one plays on; the latest
    // request wins.
    void switchDataSet(const std::string& argument);
    // DataSetTarget: the same from the remote control, inside the data
    // roots only, with errors sent back to `sender` without file contents.
    void dataSetRequested(const std::string& argument, const osc::Peer& sender) override;
    // DataSetTarget: a set (or one universe) the emulator computes, on the
    // same way as another data set.
    void universeRequested(const std::string& text, const osc::Peer& sender) override;
    // GUI thread: swaps in the set the loader made ready, or reports the
    // one it refused.
    SwitchProgress deliverLoadedSet();
    // Whether a set the user chose plays (rather than the shipped default,
    // as at a start without --data): the window's title names it then.
    bool chosenSet() const { return !set_.isDefault; }

    // Where the presentation view is, while it shows; null: nowhere. It is
    // told the state and the spectrum at once, and on every change.
    void setPresentation(ui::PresentationDisplay* display);

    // core::ShowTarget: the one way a value comes in, whoever moves it.
    void setValue(core::Control control, double value) override;
    void setBand(double low, double high) override;
    void play() override;
    void stop() override;
    core::ShowState state() const override;
    // A key's step: the control's value moved by `by`, as setValue moves it.
    void nudge(core::Control control, double by);

    // One universe played on its own, its seven knobs turning it: the loop
    // `skyhum-render --universe POINT` writes for where they stand (with
    // the panel's band and peak width), remade on every move and faded to
    // over 20 ms. The knobs start at the point the set was computed from,
    // when it is one, or else at the default point. Leaving plays the set
    // again as the panel has it. Without the emulator's weights nothing
    // changes but the status line, and stderr says why.
    void enterUniverse();
    void leaveUniverse();
    bool universePlaying() const { return controls_.universePoint.has_value(); }
    // core::ShowTarget: a knob turned to `value` in its unit, limited to
    // the box; false, and nothing changes, while no universe plays.
    bool setKnob(std::size_t knob, double value) override;

    bool playing() const;
    std::string dataSetName() const;
    const core::ControlState& controls() const { return controls_; }

    const data::DataSet& dataSet() const { return set_; }
    // The UDP port the remote control listens on; 0 when it does not.
    int remoteControlPort() const { return remoteControl_.port(); }
    // What the audio callback plays from.
    const audio::PlaybackState& playback() const { return *playback_; }

private:
    // What a change did, shown and published; the engine's work for it is
    // done at once, or, within one delivery of remote-control messages,
    // once at the end or before a Play rather than for every value on the
    // way: the controls take each value in order (so state replies are
    // exact), and the sound is what the last of them asks for.
    void changed(const core::Changes& changes);
    // The engine's work the controls still owe: a synthesis pass, then the
    // blend.
    void catchUp();
    // Some control or the playing state changed: subscribers and the
    // presentation view hear of it.
    void controlsChanged();
    void applyStartSettings(const StartSettings& start);
    void request(core::SetRequest request, std::optional<osc::Peer> sender);
    void refuse(const core::LoadedSet& refused);
    void showModel();
    // The spectrum of the loop heard: the universe's while one plays alone.
    const double* heardSpectrum() const;
    // How the callback goes over to a new loop: always faded while a
    // universe plays, as the crossfade control says otherwise.
    void storeFadeFrames();
    // Whether the universe's voice is there, made now if need be; when the
    // emulator's weights are missing or damaged, false, and the one line
    // that says so goes to stderr and the status line.
    bool voiceReady();

    // Starts the output; false when it cannot, said on stderr the first
    // time of a Play that tries again.
    bool startOutput();

    bool delivering_ = false;
    const bool playRetries_;
    // When a Play waiting for an output tries again; none: no Play waits.
    std::optional<std::chrono::steady_clock::time_point> playRetryAt_;
    // What the engine has not yet been asked for.
    core::Changes owed_;
    ui::Presentation presentation() const;

    ui::PanelDisplay& panel_;
    ui::PresentationDisplay* presentation_ = nullptr;
    // Where the controls stand: the one copy.
    core::ControlState controls_;
    // What the audio callback reads; outlives the stream.
    std::unique_ptr<audio::PlaybackState> playback_;
    audio::AudioOutput audio_;
    osc::OscServer remoteControl_;
    data::DataSet set_;
    std::optional<engine::Engine> engine_;
    // The point the playing set was computed from, when it is one universe.
    std::optional<core::UniversePoint> universePoint_;
    // What every universe is computed with, here and in the loader: read
    // once, the first time one is needed.
    core::ShippedWeights weights_;
    // What makes a universe's loop as its knobs move; made the first time
    // a universe plays, so that a program that never plays one never reads
    // the emulator's weights here. No universe plays while it is missing.
    std::unique_ptr<core::UniverseVoice> voice_;
    // Where the remote control may load from.
    data::DataRoots roots_;
    // Who asked for the latest set over the network, to hear of a refusal.
    std::optional<osc::Peer> requester_;
    // Last, so it goes first: its thread may still be making an engine.
    std::unique_ptr<core::SetLoader> loader_;
};
} // namespace skyhum::app
