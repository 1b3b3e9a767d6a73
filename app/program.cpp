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
    if (!set_.warnings.empty())
        panel_.showWarning(set_.warnings.front());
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
    remoteControl_.deliver();
}

bool Program::playPressed()
{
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
    engine_->blend(configuration, position, playback_->loop);
    panel_.showSpectrum(engine_->blendSpectrum());
    panel_.showModelLabels(set_.configurations[static_cast<size_t>(configuration - 1)],
                           data::positionLabel(set_, configuration, position));
}

void Program::synthesisMoved(int bandLow, int bandHigh, double peakWidthFactor)
{
    engine_->synthesise({bandLow, bandHigh, peakWidthFactor});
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
