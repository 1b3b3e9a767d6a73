#include "program.h"

#include "core/engine_catch_up.h"
#include "core/universe_name.h"
#include "data/data_location.h"
#include "data/model_labels.h"
#include "osc/printable_path.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace skyhum::app
{
namespace
{
// What a remote sender hears of a set it asked for that cannot play: the
// address it asked on, the path it sent (escaped and cut as its trace line
// is), and the fault.
std::string remoteRefusalText(const core::LoadedSet& refused)
{
    const std::string fault = core::remoteErrorText(*refused.error, refused.folder);
    if (refused.asked.describesUniverse)
        return std::string(osc::universeAddress) + ": " + fault;
    if (refused.asked.argument.empty())
        return std::string(osc::dataAddress) + ": " + fault;
    return std::string(osc::dataAddress) + ": " + osc::printablePath(refused.asked.argument.c_str()) + ": " + fault;
}
} // namespace

Program::Program(ui::PanelDisplay& panel, const ProgramOptions& options, std::optional<data::DataSet> userSet,
                 std::function<void()> wakeRemoteControl, std::function<void()> wakeSwitch)
    : playRetries_(options.playRetries),
      panel_(panel),
      playback_(std::make_unique<audio::PlaybackState>()),
      audio_(options.audioDevice, options.quiet),
      remoteControl_(options.oscPort, options.oscListen, *this, std::move(wakeRemoteControl), this),
      weights_(options.weights, options.textbookWeights),
      loader_(std::make_unique<core::SetLoader>(wakeSwitch ? std::move(wakeSwitch) : [] {}, weights_))
{
    if (!remoteControl_.listening() && options.remoteControlRequired)
        throw RemoteControlUnavailable(remoteControl_.failure());
    audio_.setBufferFrames(options.bufferFrames);
    panel_.showLoading();
    set_ = userSet ? std::move(*userSet) : core::readSetToPlay({});
    universePoint_ = options.universePoint;
    playback_->playNext([&](engine::PlayedLoop& loop) {
        engine_.emplace(core::startEngine(set_, loop, options.quiet ? nullptr : stdout));
    });
    panel_.showControls(controls_);
    panel_.showReady();
    if (!set_.warnings.empty())
        panel_.showWarning(set_.warnings.front());
    if (!remoteControl_.listening())
    {
        const std::string off = remoteControl_.failure() + ": remote control is off";
        std::fprintf(stderr, "skyhum: %s\n", off.c_str());
        panel_.showWarning(off);
    }

    for (const auto& root : options.dataRoots)
        roots_.add(root);
    if (!set_.isDefault && !set_.folder.empty())
        roots_.add(set_.folder);
    if (data::defaultDataFolderFound())
        roots_.add(data::defaultDataFolder().parent_path());
    // Before this returns, and so before the remote control's first
    // delivery: what it received meanwhile waits, and the first reply tells
    // of the launch's state, never of the one before it.
    if (universePoint_ && voiceReady())
    {
        // The knobs are out from the start: the first loop heard is theirs.
        controls_.universePoint = universePoint_;
        storeFadeFrames();
    }
    applyStartSettings(options.start);
}

Program::~Program()
{
    // The engine first, then the remote control, then the audio output:
    // the reverse of their making. The played loop outlives the stream.
    engine_.reset();
}

void Program::deliverRemoteControl()
{
    delivering_ = true;
    remoteControl_.deliver();
    delivering_ = false;
    catchUp();
}

void Program::watchAudioOutput()
{
    if (playRetryAt_ && std::chrono::steady_clock::now() >= *playRetryAt_ && startOutput())
    {
        panel_.showPlayStarted(true);
        controlsChanged();
    }
    if (!audio_.outputLost())
        return;
    panel_.showNoAudioOutput();
    controlsChanged();
}

void Program::catchUp()
{
    if (controls_.universePoint)
    {
        // The set's own work waits for the knobs to go back in; only the
        // universe's loop is made, into a loop of its own, and faded to.
        if (!owed_.universe)
            return;
        owed_.universe = false;
        playback_->playNext([this](engine::PlayedLoop& loop) {
            voice_->makeLoop(*controls_.universePoint, controls_.synthesis, loop);
        });
        showModel();
        return;
    }
    // A pass is owed only with the blend that makes it heard. The blend goes
    // into a loop the callback does not read, which takes over at its next
    // buffer, at once or faded to as the crossfade control says.
    if (!owed_.model)
        return;
    playback_->playNext([this](engine::PlayedLoop& loop) { core::catchUp(*engine_, controls_, owed_, loop); });
    showModel();
}

void Program::showModel()
{
    const double* spectrum = heardSpectrum();
    panel_.showSpectrum(spectrum);
    if (presentation_ != nullptr)
        presentation_->showSpectrum(spectrum);
    panel_.showModelLabels(data::configurationInWords(set_, controls_.configuration),
                           data::modelInWords(set_, controls_.configuration, static_cast<float>(controls_.position)));
}

void Program::switchDataSet(const std::string& argument)
{
    request({argument, std::nullopt, {}}, std::nullopt);
}

void Program::dataSetRequested(const std::string& argument, const osc::Peer& sender)
{
    request({argument, roots_, {}}, sender);
}

void Program::universeRequested(const std::string& text, const osc::Peer& sender)
{
    core::SetRequest universe;
    universe.argument = text;
    universe.describesUniverse = true;
    request(std::move(universe), sender);
}

void Program::request(core::SetRequest request, std::optional<osc::Peer> sender)
{
    // The pass the controls ask for now; should they move before the set is
    // ready, the swap makes it again with their values then.
    request.settings = controls_.synthesis;
    requester_ = std::move(sender);
    loader_->load(std::move(request));
}

SwitchProgress Program::deliverLoadedSet()
{
    std::optional<core::LoadedSet> ready = loader_->take();
    if (!ready)
        return SwitchProgress::None;
    if (ready->error)
    {
        refuse(*ready);
        return SwitchProgress::Refused;
    }

    // One universe plays on its own, with its knobs out at its point
    // (whether they were out or not); any other set as the panel has it.
    const bool knobsWereOut = controls_.universePoint.has_value();
    universePoint_ = ready->universePoint;
    controls_.universePoint = universePoint_ && voiceReady() ? universePoint_ : std::nullopt;
    storeFadeFrames();

    // The engine was made with the controls' pass of the request; another
    // only if they moved meanwhile.
    owed_.synthesis = controls_.synthesis != ready->asked.settings;
    owed_.model = true;
    owed_.universe = controls_.universePoint.has_value();
    // The old engine may go at once: the callback never read it, only the
    // PlaybackState's loops. The new sound is made into a loop the callback
    // does not read, and played from its next buffer on.
    engine_.emplace(std::move(*ready->engine));
    set_ = std::move(ready->set);
    requester_.reset();
    catchUp();
    if (knobsWereOut || universePoint_)
        panel_.showControls(controls_);
    if (set_.warnings.empty())
        panel_.showReady();
    else
        panel_.showWarning(set_.warnings.front());
    controlsChanged();
    return SwitchProgress::Switched;
}

void Program::refuse(const core::LoadedSet& refused)
{
    const data::DataSetError& error = *refused.error;
    std::fprintf(stderr, "skyhum: %s\n", error.what());
    panel_.showRefused(error.what());
    if (requester_)
        remoteControl_.sendError(*requester_, remoteRefusalText(refused));
    requester_.reset();
}

// The start values first, as the panel's start always took effect: the
// gain, then a pass with the band and the peak width in effect, and the
// blend. Then each launch value as a hand would set it, so that one equal to
// a start value changes nothing.
void Program::applyStartSettings(const StartSettings& start)
{
    playback_->gain.store(static_cast<float>(controls_.master), std::memory_order_relaxed);
    owed_.synthesis = owed_.model = true;
    owed_.universe = controls_.universePoint.has_value();
    catchUp();
    controlsChanged();

    for (const core::Control control : startOrder)
    {
        if (control == core::Control::Band && start.band)
            setBand(start.band->first, start.band->second);
        else if (const std::optional<double>& value = start[control])
            setValue(control, *value);
    }
    if (start.play)
        play();
}

void Program::setPresentation(ui::PresentationDisplay* display)
{
    presentation_ = display;
    if (presentation_ == nullptr)
        return;
    presentation_->showPresentation(presentation());
    presentation_->showSpectrum(heardSpectrum());
}

const double* Program::heardSpectrum() const
{
    return controls_.universePoint ? voice_->spectrum() : engine_->blendSpectrum();
}

ui::Presentation Program::presentation() const
{
    ui::Presentation shown;
    shown.setName = set_.name;
    shown.model = data::modelInWords(set_, controls_.configuration, static_cast<float>(controls_.position));
    if (controls_.universePoint)
    {
        const core::BoxKnobs knobs = core::knobsOf(controls_.universePoint->box);
        for (std::size_t knob = knobs.first; knob < knobs.first + knobs.count; knob++)
            shown.universe.push_back(core::knobText(*controls_.universePoint, knob));
    }
    shown.playing = audio_.playing();
    shown.master = static_cast<float>(controls_.master);
    shown.bandLow = controls_.synthesis.bandLow;
    shown.bandHigh = controls_.synthesis.bandHigh;
    // The peaks of the variant the position is nearest to: a blend sounds
    // mostly like it, and one set of marks stays readable.
    const int model = controls_.universePoint ? 0
                                         : engine::modelIndex(controls_.configuration,
                                                              static_cast<int>(std::lround(static_cast<float>(controls_.position))));
    const auto& table = controls_.universePoint ? voice_->peaks() : engine_->peaks();
    for (std::size_t slot = 0; slot < table.peak[static_cast<std::size_t>(model)].size(); slot++)
    {
        const int l = table.peak[static_cast<std::size_t>(model)][slot];
        if (l == 0)
            break;
        if (table.width[static_cast<std::size_t>(model)][slot] > 0 && l >= controls_.synthesis.bandLow &&
            l <= controls_.synthesis.bandHigh)
            shown.soundingPeaks.push_back(l);
    }
    return shown;
}

void Program::setValue(core::Control control, double value)
{
    changed(core::setValue(controls_, control, value));
}

void Program::setBand(double low, double high)
{
    changed(core::setBand(controls_, low, high));
}

void Program::nudge(core::Control control, double by)
{
    setValue(control, controls_.value(control) + by);
}

void Program::changed(const core::Changes& changes)
{
    if (!changes.any())
        return;
    if (changes.master)
        playback_->gain.store(static_cast<float>(controls_.master), std::memory_order_relaxed);
    if (changes.crossfade)
        storeFadeFrames();
    owed_.synthesis = owed_.synthesis || changes.synthesis;
    owed_.model = owed_.model || changes.model;
    // The band and the peak width shape the universe's loop too.
    owed_.universe = owed_.universe || changes.universe || (controls_.universePoint && changes.synthesis);
    panel_.showControls(controls_);
    if (!delivering_)
        catchUp();
    controlsChanged();
}

void Program::storeFadeFrames()
{
    const double milliseconds = controls_.universePoint ? core::knobCrossfadeMilliseconds : controls_.crossfade;
    playback_->fadeFrames.store(core::crossfadeFrames(milliseconds), std::memory_order_relaxed);
}

bool Program::voiceReady()
{
    if (voice_)
        return true;
    try
    {
        voice_ = std::make_unique<core::UniverseVoice>(*weights_.get());
        return true;
    }
    catch (const emulator::WeightsError& error)
    {
        std::fprintf(stderr, "skyhum: %s\n", error.what());
        panel_.showRefused(error.what());
        return false;
    }
}

void Program::enterUniverse()
{
    if (controls_.universePoint || !voiceReady())
        return;
    controls_.universePoint = universePoint_.value_or(core::UniversePoint{});
    storeFadeFrames();
    core::Changes entered;
    entered.universe = true;
    changed(entered);
}

void Program::leaveUniverse()
{
    if (!controls_.universePoint)
        return;
    controls_.universePoint.reset();
    // The set's loop, as the panel has it, faded to as its own changes are.
    storeFadeFrames();
    core::Changes left;
    left.model = true;
    changed(left);
}

bool Program::setKnob(std::size_t knob, double value)
{
    if (!controls_.universePoint)
        return false;
    changed(core::setKnob(controls_, knob, value));
    return true;
}

void Program::play()
{
    // The sound starts with every value sent before the Play.
    catchUp();
    panel_.showPlayStarted(startOutput());
    controlsChanged();
}

bool Program::startOutput()
{
    const bool waiting = playRetryAt_.has_value();
    if (audio_.start(*playback_, waiting))
    {
        playRetryAt_.reset();
        return true;
    }
    if (playRetries_)
    {
        if (!waiting)
            std::fprintf(stderr, "skyhum: Play waits for the audio output, trying again every %lld s\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(playRetryInterval).count()));
        playRetryAt_ = std::chrono::steady_clock::now() + playRetryInterval;
    }
    return false;
}

void Program::stop()
{
    playRetryAt_.reset();
    audio_.stop();
    controlsChanged();
}

bool Program::playing() const
{
    return audio_.playing();
}

core::ShowState Program::state() const
{
    core::ShowState state;
    state.playing = audio_.playing();
    state.master = static_cast<float>(controls_.master);
    state.config = static_cast<float>(controls_.configuration);
    state.position = static_cast<float>(controls_.position);
    state.peakWidth = static_cast<float>(controls_.peakWidthShown);
    state.bandLow = static_cast<float>(controls_.synthesis.bandLow);
    state.bandHigh = static_cast<float>(controls_.synthesis.bandHigh);
    // Once the knobs have left the point the set was computed from (or turn
    // a set that is none), the state names the point they play.
    const bool turned = controls_.universePoint && (!universePoint_ || *controls_.universePoint != *universePoint_);
    state.dataSet = turned ? core::pointName(*controls_.universePoint) : set_.name;
    if (controls_.universePoint && controls_.universePoint->box == core::UniverseBox::lambdaCdm)
    {
        std::array<float, core::lambdaCdmKnobCount> values{};
        for (std::size_t knob = 0; knob < values.size(); knob++)
            values[knob] = static_cast<float>(core::knobValue(*controls_.universePoint, knob));
        state.universe = values;
    }
    return state;
}

void Program::controlsChanged()
{
    panel_.showPlaying(audio_.playing());
    remoteControl_.stateChanged();
    if (presentation_ != nullptr)
        presentation_->showPresentation(presentation());
}

std::string Program::dataSetName() const
{
    return set_.name;
}
} // namespace skyhum::app
