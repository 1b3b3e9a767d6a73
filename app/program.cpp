#include "program.h"

#include <cstdio>
#include <utility>

namespace skyhum::app
{
Program::Program(ui::PanelDisplay& panel, const ProgramOptions& options, std::optional<data::DataSet> userSet,
                 std::function<void()> wakeRemoteControl)
    : panel_(panel),
      playback_(std::make_unique<audio::PlaybackState>()),
      remoteControl_(options.oscPort, options.oscListen, panel, std::move(wakeRemoteControl))
{
    panel_.showLoading();
    set_ = userSet ? std::move(*userSet) : core::readSetToPlay({});
    engine_.emplace(core::startEngine(set_, playback_->loop, stdout));
    panel_.setStartValues();
    panel_.showReady();
    panel_.showModelLabels(set_.configurations[0], data::positionLabel(set_, 1, 0.0));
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
        engine_->blend(model.configuration, model.position, playback_->loop);
        panel_.showSpectrum(engine_->blendSpectrum());
        panel_.showModelLabels(set_.configurations[static_cast<size_t>(model.configuration - 1)],
                               data::positionLabel(set_, model.configuration, model.position));
    }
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
}

void Program::modelMoved(int configuration, float position)
{
    pendingModel_ = Model{configuration, position};
    if (!delivering_)
        catchUp();
}

void Program::synthesisMoved(int bandLow, int bandHigh, double peakWidthFactor)
{
    pendingSynthesis_ = engine::SynthesisSettings{bandLow, bandHigh, peakWidthFactor};
    if (!delivering_)
        catchUp();
}

void Program::controlsChanged()
{
    remoteControl_.stateChanged();
}

std::string Program::dataSetName() const
{
    return set_.name;
}
} // namespace skyhum::app
