// A loop: the converter sees three copies of the loop in a row. Its output at
// sample n stands for input time n / ratio, so the copy in the middle, whose
// filter taps reach only into the neighbouring copies and never past the
// ends, comes out as exactly one period of the resampled signal: the last
// sample of the cut leads into its first one as smoothly as anywhere else.
#include "circular_resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace skyhum::engine
{
namespace
{
struct ConverterDeleter
{
    void operator()(SRC_STATE* state) const { src_delete(state); }
};
using Converter = std::unique_ptr<SRC_STATE, ConverterDeleter>;

Converter newConverter()
{
    int error = 0;
    Converter converter(src_new(SRC_SINC_BEST_QUALITY, 1, &error));
    if (!converter)
        throw std::runtime_error(std::string("cannot start the resampler: ") + src_strerror(error));
    return converter;
}
} // namespace

std::vector<float> resampleLoop(const std::vector<float>& loop, int fromRate, int toRate)
{
    const long period = static_cast<long>(loop.size());
    if (period == 0 || (period * toRate) % fromRate != 0)
        throw std::logic_error("a loop must resample to a whole number of samples");
    const long outPeriod = period * toRate / fromRate;
    const double ratio = static_cast<double>(toRate) / fromRate;

    std::vector<float> input;
    input.reserve(3 * loop.size());
    for (int copy = 0; copy < 3; copy++)
        input.insert(input.end(), loop.begin(), loop.end());

    std::vector<float> output(static_cast<size_t>(std::ceil(input.size() * ratio)) + 64);
    const Converter converter = newConverter();
    SRC_DATA data{};
    data.data_in = input.data();
    data.input_frames = static_cast<long>(input.size());
    data.data_out = output.data();
    data.output_frames = static_cast<long>(output.size());
    data.src_ratio = ratio;
    data.end_of_input = 1;

    // With the end of the input announced, the converter may still need a
    // few calls to drain its filter.
    long produced = 0;
    for (;;)
    {
        const int error = src_process(converter.get(), &data);
        if (error != 0)
            throw std::runtime_error(std::string("resampling failed: ") + src_strerror(error));
        produced += data.output_frames_gen;
        data.data_in += data.input_frames_used;
        data.input_frames -= data.input_frames_used;
        data.data_out += data.output_frames_gen;
        data.output_frames -= data.output_frames_gen;
        if (data.output_frames_gen == 0 || data.output_frames == 0)
            break;
    }
    if (produced < 2 * outPeriod)
        throw std::runtime_error("resampling ended early");

    return std::vector<float>(output.begin() + outPeriod, output.begin() + 2 * outPeriod);
}

// A stream goes through in pieces, so that a long one can say how far it
// has come; the converter keeps its state from piece to piece, so the
// pieces join exactly as one call would join them.
std::vector<float> resampleStream(const std::vector<float>& samples, int fromRate, int toRate,
                                  const std::function<void(double)>& progress)
{
    constexpr long pieceFrames = 1L << 16;
    const double ratio = static_cast<double>(toRate) / fromRate;
    const long wanted = std::lround(static_cast<double>(samples.size()) * ratio);
    std::vector<float> output(static_cast<size_t>(wanted) + pieceFrames);
    const Converter converter = newConverter();

    long consumed = 0;
    long produced = 0;
    const long total = static_cast<long>(samples.size());
    for (;;)
    {
        SRC_DATA data{};
        const long piece = std::min(pieceFrames, total - consumed);
        data.data_in = samples.data() + consumed;
        data.input_frames = piece;
        data.data_out = output.data() + produced;
        data.output_frames = static_cast<long>(output.size()) - produced;
        data.src_ratio = ratio;
        data.end_of_input = consumed + piece == total ? 1 : 0;
        const int error = src_process(converter.get(), &data);
        if (error != 0)
            throw std::runtime_error(std::string("resampling failed: ") + src_strerror(error));
        consumed += data.input_frames_used;
        produced += data.output_frames_gen;
        if (progress && total > 0)
            progress(static_cast<double>(consumed) / total);
        if (produced >= wanted || (data.end_of_input != 0 && data.output_frames_gen == 0))
            break;
        if (produced + pieceFrames > static_cast<long>(output.size()))
            output.resize(output.size() + pieceFrames);
    }
    // The converter gives round(size x ratio) samples, give or take its
    // last one; a missing one is silence.
    output.resize(static_cast<size_t>(wanted), 0.0f);
    return output;
}
} // namespace skyhum::engine
