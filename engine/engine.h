// The sound engine of one data set, as a value: the fifteen model spectra
// with their random phases, the peak tables, the synthesis buffers and FFT
// plans, the fifteen loops, the blend and its spectrum, its own generator
// of random phases and its own worker pool. Settings come in as arguments;
// nothing here reads a file, prints, or keeps state outside the object, so
// two engines can live side by side and each sounds as it would alone.
//
// One thread at a time calls an engine (the GUI thread in the program, a
// loader thread while a set is being made ready). The audio thread never
// touches it: it reads a PlayedLoop, which the blend writes.
#pragma once

#include "dimensions.h"
#include "phase_generator.h"
#include "played_loop.h"
#include "synthesis_settings.h"

#include <fftw3.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace skyhum::engine
{
// One model's spectrum: the value of bin k (multipole l = k), binCount of
// them; an empty spectrum is silent.
using Spectrum = std::vector<double>;
using Spectra = std::array<Spectrum, modelCount>;

// The peak analysis of the fifteen spectra. A row lists its entries from
// slot 0 on, ascending; the slots after them are 0.
struct PeakTable
{
    using Row = std::array<int, peakSlots>;
    std::array<Row, modelCount> peak{};   // peak bins; 0 ends a row
    std::array<Row, modelCount> minima{}; // slot 0 is 1, then the minima found
    std::array<Row, modelCount> width{};  // width in bins of each peak; 0 never sounds
};

// Which models hold measured spectra (true) rather than computed ones:
// their peaks are found on a smoothed copy. Indexed by model.
using MeasuredModels = std::array<bool, modelCount>;

// Whether bin `bin` of model `model` sounds in a pass with `settings`: it
// lies inside the window of some peak (peak width x factor, halved,
// strictly greater than the distance) and inside the band. The synthesis
// keeps exactly these bins; pictures mark them.
bool binSounds(const PeakTable& table, int model, int bin, const SynthesisSettings& settings);

struct EngineState;

class Engine
{
public:
    // Buffers, plans and the worker pool (one thread per core this process
    // may use, counting the caller's); the generator at its start; every
    // spectrum, loop and table zero.
    Engine();
    ~Engine();
    Engine(Engine&&) noexcept;
    Engine& operator=(Engine&&) noexcept;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The model spectra, each bin with a random phase: models in order, one
    // draw per bin, so a spectrum sounds the same whatever file it came from.
    void setSpectra(const Spectra& spectra);

    // The peaks, minima and widths of the spectra now set; every slot is
    // written, so a second analysis keeps nothing of the first. Without an
    // argument every model is analysed as computed.
    const PeakTable& findPeaks();
    const PeakTable& findPeaks(const MeasuredModels& measured);
    const PeakTable& peaks() const;

    // One synthesis pass: masked spectra with fresh random phases, inverse
    // transforms, windows, overlap-add into the fifteen loops, normalised
    // together so that the loudest sample is 1.
    void synthesise(const SynthesisSettings& settings);
    // The steps of a pass after the windows, each on its own.
    void assembleLoops();
    void normaliseLoops();
    // From now on every pass divides its loops by `fullScale`, the raw
    // sample that plays at full scale, rather than by the loudest sample of
    // the fifteen: for a universe heard on its own, whose loudness must
    // compare with any other universe's instead of being made as loud as
    // it can be.
    void keepFullScale(double fullScale);

    // The blend of configuration 1..5 at position 0..2 between its variants,
    // written to `out`; its spectrum follows in blendSpectrum().
    void blend(int configuration, float position, PlayedLoop& out);

    // The buffers, for the view, the benchmark and the tests.
    fftw_complex* modelSpectrum(int model);         // binCount bins
    fftw_complex* segmentSpectrum(int model, int segment); // input of a segment's transform
    double* segment(int model, int segment);        // transformLength samples
    void transformSegment(int model, int segment);  // runs that segment's inverse plan
    double* loop(int model);                        // loopLength samples
    const double* loop(int model) const;
    const double* blendInput() const;    // the blend's first transformLength samples
    const double* blendSpectrum() const; // their half-complex spectrum
    void transformBlend();               // runs the blend's forward plan

private:
    std::unique_ptr<EngineState> state_;
};

// The peak table as the program prints it: for every model its rows
// "file M peak number N is K, bw = W", then two empty lines.
std::string peakTableText(const PeakTable& table);
// One model's part of that table, for listings that put a heading above
// each model's rows.
std::string modelPeakText(const PeakTable& table, int model);
} // namespace skyhum::engine

namespace skyhum::engine
{
// Sample t of a blend, `weight` of the way from the lower model's loop to
// the upper one's, as Engine::blend writes it. At a variant's own position
// a loop is blended with itself, which is not quite a copy: a sample of -0
// plays as +0.
inline double blendedSample(double low, double high, double weight)
{
    return (high - low) * weight + low;
}
} // namespace skyhum::engine
