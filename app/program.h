// The running program without its window: it owns the audio output, the
// remote control and the engine, builds them in that order (so standard
// output keeps its order: the channel line, then the peak table) and takes
// them down in reverse. The panel forwards every user's move here; the
// remote control moves the panel's widgets, which forward the same way.
//
// Everything here runs on the GUI thread, but for what the audio callback
// reads (the PlaybackState, through PortAudio's userData) and what the OSC
// server thread hands over (through the server's own queue).
#pragma once

#include "audio/playback.h"
#include "core/startup.h"
#include "osc/osc_server.h"
#include "start_settings.h"
#include "ui/panel_display.h"
#include "ui/panel_listener.h"
#include "ui/presentation_display.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace skyhum::app
{
struct ProgramOptions
{
    // Where the remote control listens: a UDP port, and an interface
    // address (empty: every interface).
    int oscPort = 7770;
    std::string oscListen;
    // The output device's name; empty: the default output.
    std::string audioDevice;
    // Where the controls start (applyStartSettings), and whether the peak
    // table stays off standard output.
    StartSettings start;
    bool quiet = false;
};

class Program : public ui::PanelListener
{
public:
    // `userSet`: the set the user chose, read and checked already; none: the
    // shipped set, read leniently here. `wakeRemoteControl` is called on the
    // OSC server's thread when messages wait; it must lead to
    // deliverRemoteControl() on the GUI thread.
    Program(ui::PanelDisplay& panel, const ProgramOptions& options, std::optional<data::DataSet> userSet,
            std::function<void()> wakeRemoteControl);
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // GUI thread: acts on the remote control's messages received so far.
    void deliverRemoteControl();

    // GUI thread, polled a few times a second: when the sound server or the
    // device went away under a playing stream, the panel shows it and the
    // remote control's subscribers learn that the sound stopped.
    void watchAudioOutput();

    // GUI thread, once the panel's start values have reached this program:
    // moves the panel's sliders to the launch's values, in the order a cue
    // sets them (configuration, position, master, band, peak width), then
    // presses Play when the launch asks for it.
    void applyStartSettings();

    // Where the presentation view is, while it shows; null: nowhere. It is
    // told the state and the spectrum at once, and on every change.
    void setPresentation(ui::PresentationDisplay* display);

    // PanelListener
    bool playPressed() override;
    void stopPressed() override;
    bool playing() const override;
    void masterMoved(float gain) override;
    void modelMoved(int configuration, float position) override;
    void synthesisMoved(int bandLow, int bandHigh, double peakWidthFactor) override;
    void controlsChanged() override;
    std::string dataSetName() const override;

    const data::DataSet& dataSet() const { return set_; }
    // The UDP port the remote control listens on; 0 when it does not.
    int remoteControlPort() const { return remoteControl_.port(); }
    // What the audio callback plays from.
    const audio::PlaybackState& playback() const { return *playback_; }

private:
    // The engine's work for the controls' latest values: a synthesis pass,
    // then the blend. Within one delivery of remote-control messages it is
    // done once, at the end or before a Play, rather than for every value
    // on the way: the controls take each value in order (so state replies
    // are exact), and the sound is what the last of them asks for.
    struct Model
    {
        int configuration;
        float position;
    };
    void catchUp();

    bool delivering_ = false;
    std::optional<engine::SynthesisSettings> pendingSynthesis_;
    std::optional<Model> pendingModel_;
    ui::Presentation presentation() const;

    ui::PanelDisplay& panel_;
    ui::PresentationDisplay* presentation_ = nullptr;
    // Where the controls stand, as the panel last said.
    core::Controls controls_;
    float master_ = 0.5f;
    // What the audio callback reads; outlives the stream.
    std::unique_ptr<audio::PlaybackState> playback_;
    audio::AudioOutput audio_;
    osc::OscServer remoteControl_;
    data::DataSet set_;
    std::optional<engine::Engine> engine_;
    StartSettings start_;
};
} // namespace skyhum::app
