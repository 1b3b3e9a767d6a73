// One model's loop of a pass, made alone. Every step repeats the engine's
// own arithmetic for that model (setSpectra's complex bin, findPeaks'
// modulus, the mask, the segments, the overlap-add, the division by the full
// scale), so the loop is the engine's to the bit; only the cos and sin of
// the kept phases are worked out once instead of at every spectrum.
#include "one_model_pass.h"

#include "fft_planner.h"
#include "fftw_array.h"
#include "overlap_add.h"
#include "peak_analysis.h"
#include "segment_window.h"
#include "sine_cosine.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace skyhum::engine
{
namespace
{
// A fresh engine's draws, in its order: setSpectra one for each bin of each
// model in turn, a pass one for each bin of each segment, model by model.
constexpr long setSpectraDraws = static_cast<long>(modelCount) * binCount;
constexpr long modelPassDraws = static_cast<long>(segmentCount) * binCount;
constexpr long passDraws = modelCount * modelPassDraws;

void skipDraws(PhaseGenerator& generator, long draws)
{
    for (long n = 0; n < draws; n++)
        generator.next();
}
} // namespace

struct OneModelPass::State
{
    State(int model, int pass, double fullScale);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    const int model;
    const double fullScale;

    // cos and sin of setSpectra's phase for each bin.
    std::vector<double> binCosine = std::vector<double>(binCount);
    std::vector<double> binSine = std::vector<double>(binCount);
    // cos and sin of the pass's phase for bin k of segment j, at
    // [j * binCount + k].
    std::vector<double> segmentCosine = std::vector<double>(modelPassDraws);
    std::vector<double> segmentSine = std::vector<double>(modelPassDraws);

    std::vector<double> magnitude = std::vector<double>(binCount); // each bin's modulus
    std::vector<double> kept = std::vector<double>(binCount);      // the same, masked
    PeakTable peaks;

    FftwArray<fftw_complex> segmentInput[segmentCount];
    FftwArray<double> segmentOutput[segmentCount];
    fftw_plan segmentPlan[segmentCount]{};
};

OneModelPass::State::State(int model, int pass, double fullScale) : model(model), fullScale(fullScale)
{
    PhaseGenerator generator;
    skipDraws(generator, static_cast<long>(model) * binCount);
    for (int k = 0; k < binCount; k++)
    {
        const double phase = generator.nextPhase();
        binCosine[static_cast<std::size_t>(k)] = std::cos(phase);
        binSine[static_cast<std::size_t>(k)] = std::sin(phase);
    }
    skipDraws(generator, setSpectraDraws - static_cast<long>(model + 1) * binCount);
    skipDraws(generator, (pass - 1) * passDraws + model * modelPassDraws);
    for (std::size_t n = 0; n < segmentCosine.size(); n++)
        sineAndCosine(generator.nextPhase(), segmentSine[n], segmentCosine[n]);

    for (int j = 0; j < segmentCount; j++)
    {
        segmentInput[j] = fftwArray<fftw_complex>(binCount);
        segmentOutput[j] = fftwArray<double>(transformLength);
        segmentPlan[j] = makeInversePlan(segmentInput[j].get(), segmentOutput[j].get());
    }
}

OneModelPass::State::~State()
{
    for (auto& plan : segmentPlan)
        destroyPlan(plan);
}

OneModelPass::OneModelPass(int model, int pass, double fullScale)
{
    if (model < 0 || model >= modelCount)
        throw std::invalid_argument("a model is 0.." + std::to_string(modelCount - 1));
    if (pass < 1)
        throw std::invalid_argument("the first synthesis pass is pass 1");
    if (!(fullScale > 0.0 && std::isfinite(fullScale)))
        throw std::invalid_argument("a loop made alone needs a fixed full scale above 0");
    state_ = std::make_unique<State>(model, pass, fullScale);
}

OneModelPass::~OneModelPass() = default;
OneModelPass::OneModelPass(OneModelPass&&) noexcept = default;
OneModelPass& OneModelPass::operator=(OneModelPass&&) noexcept = default;

void OneModelPass::makeLoop(const Spectrum& spectrum, const SynthesisSettings& settings, std::vector<double>& loop)
{
    State& s = *state_;
    for (std::size_t k = 0; k < static_cast<std::size_t>(binCount); k++)
    {
        const double value = k < spectrum.size() ? spectrum[k] : 0.0;
        s.magnitude[k] = std::hypot(value * s.binCosine[k], value * s.binSine[k]);
    }

    const auto row = static_cast<std::size_t>(s.model);
    s.peaks = PeakTable{};
    analyseModel(s.magnitude.data(), s.peaks.peak[row], s.peaks.minima[row], s.peaks.width[row]);
    for (int k = 0; k < binCount; k++)
    {
        const auto bin = static_cast<std::size_t>(k);
        s.kept[bin] = binSounds(s.peaks, s.model, k, settings) ? s.magnitude[bin] : 0.0;
    }

    SegmentSamples segments{};
    for (int j = 0; j < segmentCount; j++)
    {
        fftw_complex* const input = s.segmentInput[j].get();
        const std::size_t first = static_cast<std::size_t>(j) * binCount;
        for (std::size_t k = 0; k < static_cast<std::size_t>(binCount); k++)
        {
            // A silent bin is +0 whatever its phase, as in the engine's
            // segments, where a silent bin takes no cos or sin.
            const double v = s.kept[k];
            input[k][0] = v == 0.0 ? 0.0 : v * s.segmentCosine[first + k];
            input[k][1] = v == 0.0 ? 0.0 : v * s.segmentSine[first + k];
        }
        fftw_execute(s.segmentPlan[j]);
        windowSegment(s.segmentOutput[j].get());
        segments[static_cast<std::size_t>(j)] = s.segmentOutput[j].get();
    }

    loop.resize(loopLength);
    overlapAdd(segments, loop.data());
    for (double& sample : loop)
        sample /= s.fullScale;
}

const PeakTable& OneModelPass::peaks() const
{
    return state_->peaks;
}
} // namespace skyhum::engine
