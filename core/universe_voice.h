// One universe as the program plays it on its own, remade in about a
// millisecond (the benchmark's UniverseMove) whenever its parameters move: the loop that `skyhum-render
// --universe POINT` plays (configuration 1 at position 0 of the point's
// set, once started, with the same band and peak width), sample for sample,
// without making the set's fifteen loops. A move changes the magnitudes
// only; the phases are the ones that set's engine draws, kept from the
// start.
//
// Made once and called from a thread that is not the audio thread, one call
// at a time; it writes only itself and the buffer it is given, so the
// callback may play an earlier loop meanwhile.
#pragma once

#include "shipped_weights.h"
#include "universe_point.h"

#include "emulator/emulator.h"
#include "emulator/textbook_emulator.h"
#include "engine/loop_spectrum.h"
#include "engine/one_model_pass.h"

#include <memory>
#include <vector>

namespace skyhum::core
{
class UniverseVoice
{
public:
    // A voice of the ΛCDM box, or of the textbook box: each on its box's
    // fixed loudness scale (universe_full_scale.h).
    explicit UniverseVoice(emulator::Weights weights);
    explicit UniverseVoice(emulator::TextbookWeights weights);

    // The box whose universes it plays: its weights'.
    UniverseBox box() const { return box_; }

    // The loop the universe at `point` plays with `settings`: loopLength
    // samples into `played` (resized when it holds another number), as the
    // blend writes them for the audio callback. Throws
    // emulator::OutsideBoxError outside the box, std::invalid_argument for
    // a point of the other box.
    void makeLoop(const UniversePoint& point, const engine::SynthesisSettings& settings,
                  std::vector<double>& played);
    // The same into a loop the callback plays from; its spectrum and peaks
    // follow in spectrum() and peaks().
    void makeLoop(const UniversePoint& point, const engine::SynthesisSettings& settings,
                  engine::PlayedLoop& played);

    // The last loop's half-complex spectrum, as Engine::blendSpectrum gives
    // a blend's, and the peaks of its universe (row 0).
    const double* spectrum() const { return spectrum_.spectrum(); }
    const engine::PeakTable& peaks() const { return pass_.peaks(); }

private:
    UniverseBox box_;
    // The one of the voice's box.
    std::unique_ptr<emulator::Emulator> lambdaCdm_;
    std::unique_ptr<emulator::TextbookEmulator> textbook_;
    engine::OneModelPass pass_;
    std::vector<double> loop_; // model 0's loop, before the blend
    std::vector<double> played_; // after it, for the spectrum
    engine::LoopSpectrum spectrum_;
};

// A voice of `box`, from its shipped weights (read now if no ask has yet;
// throws emulator::WeightsError when they cannot be).
std::unique_ptr<UniverseVoice> voiceOf(UniverseBox box, ShippedWeights& weights);
} // namespace skyhum::core
