// A universe's loop from its parameters: the emulator's spectrum on the
// engine's bins, as a computed set holds it, then model 0's share of the pass
// a started set plays.
#include "universe_voice.h"

#include "emulated_bins.h"
#include "startup.h"
#include "universe_full_scale.h"

#include <cstddef>
#include <stdexcept>
#include <utility>

namespace skyhum::core
{
namespace
{
// What a point's set plays: it takes no configuration or position, so the
// start's configuration 1 at position 0, which is model 0 blended with
// itself.
constexpr int playedModel = 0;
constexpr double playedWeight = 0.0;
} // namespace

UniverseVoice::UniverseVoice(emulator::Weights weights)
    : box_(UniverseBox::lambdaCdm), lambdaCdm_(std::make_unique<emulator::Emulator>(std::move(weights))),
      pass_(playedModel, passPlayedOnceStarted, universeFullScale)
{
}

UniverseVoice::UniverseVoice(emulator::TextbookWeights weights)
    : box_(UniverseBox::textbook), textbook_(std::make_unique<emulator::TextbookEmulator>(std::move(weights))),
      pass_(playedModel, passPlayedOnceStarted, textbookFullScale)
{
}

void UniverseVoice::makeLoop(const UniversePoint& point, const engine::SynthesisSettings& settings,
                             std::vector<double>& played)
{
    if (point.box != box_)
        throw std::invalid_argument("a universe of the other box than the voice's weights");
    pass_.makeLoop(box_ == UniverseBox::textbook ? emulatedBins(*textbook_, point.textbook)
                                                 : emulatedBins(*lambdaCdm_, point.lambdaCdm),
                   settings, loop_);
    played.resize(loop_.size());
    for (std::size_t t = 0; t < loop_.size(); t++)
        played[t] = engine::blendedSample(loop_[t], loop_[t], playedWeight);
}

void UniverseVoice::makeLoop(const UniversePoint& point, const engine::SynthesisSettings& settings,
                             engine::PlayedLoop& played)
{
    makeLoop(point, settings, played_);
    for (std::size_t t = 0; t < played_.size(); t++)
        played.samples[t].store(played_[t], std::memory_order_relaxed);
    spectrum_.transform(played_.data());
}

std::unique_ptr<UniverseVoice> voiceOf(UniverseBox box, ShippedWeights& weights)
{
    if (box == UniverseBox::textbook)
        return std::make_unique<UniverseVoice>(*weights.textbook());
    return std::make_unique<UniverseVoice>(*weights.get());
}
} // namespace skyhum::core
