#include "program.h"

#include "data/data_location.h"
#include "data/model_labels.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace skyhum::app
{
Program::Program(ui::PanelDisplay& panel, const ProgramOptions& options, std::optional<data::DataSet> userSet,
                 std::function<void()> wakeRemoteControl, std::function<void()> wakeSwitch)
    : panel_(panel),
      playback_(std::make_unique<audio::PlaybackState>()),
      audio_(options.audioDevice),
      remoteControl_(options.oscPort, options.oscListen, panel, std::move(wakeRemoteControl), this),
      start_(options.start),
      loader_(std::make_unique<core::SetLoader>(wakeSwitch ? std::move(wakeSwitch) : [] {}))
{
    panel_.showLoading();
    set_ = userSet ? std::move(*userSet) : core::readSetToPlay({});
    engine_.emplace(core::startEngine(set_, playback_->current(), options.quiet ? nullptr : stdout));
    panel_.setStartValues();
    panel_.showReady();
    if (!set_.warnings.empty())
        panel_.showWarning(set_.warnings.front());
    panel_.showModelLabels(data::configurationInWords(set_, 1), data::modelInWords(set_, 1, 0.0));

    for (const auto& root : options.dataRoots)
        roots_.add(root);
    if (!set_.isDefault)
        roots_.add(set_.folder);
    if (data::defaultDataFolderFound())
        roots_.add(data::defaultDataFolder().parent_path());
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
    if (!audio_.outputLost())
        return;
    panel_.showNoAudioOutput();
    controlsChanged();
}

void Program::catchUp()
{
    if (pendingSynthesis_)
    {
        engine_->synthesise(*pendingSynthesis_);
        pendingSynthesis_.reset();
    }
    if (pendingModel_)
    {
        const Model model = *pendingModel_;
        pendingModel_.reset();
        engine_->blend(model.configuration, model.position, playback_->current());
        showModel();
    }
}

void Program::showModel()
{
    panel_.showSpectrum(engine_->blendSpectrum());
    if (presentation_ != nullptr)
        presentation_->showSpectrum(engine_->blendSpectrum());
    panel_.showModelLabels(data::configurationInWords(set_, controls_.configuration),
                           data::modelInWords(set_, controls_.configuration, controls_.position));
}

void Program::switchDataSet(const std::string& argument)
{
    request({argument, std::nullopt, {}}, std::nullopt);
}

void Program::dataSetRequested(const std::string& argument, const osc::Peer& sender)
{
    request({argument, roots_, {}}, sender);
}

void Program::request(core::SetRequest request, std::optional<osc::Peer> sender)
{
    // The pass the controls ask for now; should they move before the set is
    // ready, the swap makes it again with their values then.
    request.settings = {controls_.bandLow, controls_.bandHigh, controls_.peakWidthFactor};
    ready_.reset();
    requester_ = std::move(sender);
    loader_->load(std::move(request));
}

SwitchProgress Program::deliverLoadedSet()
{
    if (!ready_)
        ready_ = loader_->take();
    if (!ready_)
        return SwitchProgress::None;
    if (ready_->error)
    {
        refuse(*ready_);
        ready_.reset();
        return SwitchProgress::Refused;
    }
    // The callback may still be in a buffer of the loop about to be
    // rewritten; it moves on within one buffer (0.17 s at most).
    if (!playback_->spareFree(audio_.playing()))
        return SwitchProgress::Waiting;

    engine::Engine& next = *ready_->engine;
    const engine::SynthesisSettings now{controls_.bandLow, controls_.bandHigh, controls_.peakWidthFactor};
    const engine::SynthesisSettings& made = ready_->asked.settings;
    if (now != made)
        next.synthesise(now);
    next.blend(controls_.configuration, controls_.position, playback_->spare());
    playback_->swap();

    // The old engine goes once the callback no longer reads its loop's
    // buffer: it never did; the loops are the PlaybackState's.
    engine_.emplace(std::move(next));
    set_ = std::move(ready_->set);
    ready_.reset();
    requester_.reset();
    if (set_.warnings.empty())
        panel_.showReady();
    else
        panel_.showWarning(set_.warnings.front());
    showModel();
    controlsChanged();
    return SwitchProgress::Switched;
}

void Program::refuse(const core::LoadedSet& refused)
{
    const data::DataSetError& error = *refused.error;
    std::fprintf(stderr, "skyhum: %s\n", error.what());
    panel_.showRefused(error.what());
    if (requester_)
        remoteControl_.sendError(*requester_, core::remoteErrorText(error, refused.folder));
    requester_.reset();
}

// Through the panel, as the remote control moves it: each slider limits and
// snaps the value and tells this program, as a hand on it would.
void Program::applyStartSettings()
{
    if (start_.configuration)
        panel_.setValue(osc::Control::Config, *start_.configuration);
    if (start_.position)
        panel_.setValue(osc::Control::Position, *start_.position);
    if (start_.master)
        panel_.setValue(osc::Control::Master, *start_.master);
    if (start_.band)
        panel_.setBand(start_.band->first, start_.band->second);
    if (start_.peakWidth)
        panel_.setValue(osc::Control::PeakWidth, *start_.peakWidth);
    if (start_.play)
        panel_.play();
}

void Program::setPresentation(ui::PresentationDisplay* display)
{
    presentation_ = display;
    if (presentation_ == nullptr)
        return;
    presentation_->showPresentation(presentation());
    presentation_->showSpectrum(engine_->blendSpectrum());
}

ui::Presentation Program::presentation() const
{
    ui::Presentation shown;
    shown.setName = set_.name;
    shown.model = data::modelInWords(set_, controls_.configuration, controls_.position);
    shown.playing = audio_.playing();
    shown.master = master_;
    shown.bandLow = controls_.bandLow;
    shown.bandHigh = controls_.bandHigh;
    // The peaks of the variant the position is nearest to: a blend sounds
    // mostly like it, and one set of marks stays readable.
    const int model = (controls_.configuration - 1) * 3 + static_cast<int>(std::lround(controls_.position));
    const auto& table = engine_->peaks();
    for (std::size_t slot = 0; slot < table.peak[static_cast<std::size_t>(model)].size(); slot++)
    {
        const int l = table.peak[static_cast<std::size_t>(model)][slot];
        if (l == 0)
            break;
        if (table.width[static_cast<std::size_t>(model)][slot] > 0 && l >= controls_.bandLow &&
            l <= controls_.bandHigh)
            shown.soundingPeaks.push_back(l);
    }
    return shown;
}

bool Program::playPressed()
{
    // The sound starts with every value sent before the Play.
    catchUp();
    return audio_.start(*playback_);
}

void Program::stopPressed()
{
    audio_.stop();
}

bool Program::playing() const
{
    return audio_.playing();
}

void Program::masterMoved(float gain)
{
    playback_->gain.store(gain, std::memory_order_relaxed);
    master_ = gain;
}

void Program::modelMoved(int configuration, float position)
{
    controls_.configuration = configuration;
    controls_.position = position;
    pendingModel_ = Model{configuration, position};
    if (!delivering_)
        catchUp();
}

void Program::synthesisMoved(int bandLow, int bandHigh, double peakWidthFactor)
{
    controls_.bandLow = bandLow;
    controls_.bandHigh = bandHigh;
    controls_.peakWidthFactor = peakWidthFactor;
    pendingSynthesis_ = engine::SynthesisSettings{bandLow, bandHigh, peakWidthFactor};
    if (!delivering_)
        catchUp();
}

void Program::controlsChanged()
{
    remoteControl_.stateChanged();
    if (presentation_ != nullptr)
        presentation_->showPresentation(presentation());
}

std::string Program::dataSetName() const
{
    return set_.name;
}
} // namespace skyhum::app
