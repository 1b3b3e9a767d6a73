// One model's share of a synthesis pass, made on its own: the loop that a
// given pass of a fresh engine makes for one model, without the fourteen
// others. For a universe whose knobs move while an earlier loop plays: a
// move changes the magnitudes only, so the phases that engine would draw for
// the model (in setSpectra, and for the six segments of that pass) are drawn
// once, when the object is made, and each new spectrum costs one model's
// peaks and six transforms instead of a whole pass.
//
// Only a loop on a fixed full scale stands alone (one scaled by the loudest
// sample of the fifteen depends on the others), and the model is analysed
// as a computed one, as findPeaks() without measured models does.
//
// One thread at a time calls an object; it writes nothing but itself and the
// buffer it is given, so the audio thread may play an earlier loop meanwhile.
#pragma once

#include "engine.h"

#include <memory>
#include <vector>

namespace skyhum::engine
{
class OneModelPass
{
public:
    // Model `model` (0..14) in synthesis pass `pass` (1 is the first after
    // setSpectra) of a fresh engine told to keepFullScale(`fullScale`).
    // Throws std::invalid_argument for a model, pass or scale out of range.
    OneModelPass(int model, int pass, double fullScale);
    ~OneModelPass();
    OneModelPass(OneModelPass&&) noexcept;
    OneModelPass& operator=(OneModelPass&&) noexcept;
    OneModelPass(const OneModelPass&) = delete;
    OneModelPass& operator=(const OneModelPass&) = delete;

    // The model's loop when setSpectra gives it `spectrum`, findPeaks
    // analyses it and that pass runs with `settings`: bit for bit what the
    // engine's loop(model) then holds, loopLength samples into `loop`
    // (resized when it holds another number). Nothing of an earlier
    // spectrum carries over.
    void makeLoop(const Spectrum& spectrum, const SynthesisSettings& settings, std::vector<double>& loop);

    // The peak analysis of the last spectrum: the model's row as findPeaks
    // writes it, every other row empty.
    const PeakTable& peaks() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
} // namespace skyhum::engine
