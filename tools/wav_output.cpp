#include "wav_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace skyhum::render
{
namespace
{
// Little-endian fields, whatever the machine's byte order.
class Bytes
{
public:
    void text(const char (&fourCharacters)[5]) { bytes_.insert(bytes_.end(), fourCharacters, fourCharacters + 4); }
    void u16(std::uint32_t value) { put(value, 2); }
    void u32(std::uint32_t value) { put(value, 4); }
    void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    const std::vector<unsigned char>& data() const { return bytes_; }

private:
    void put(std::uint32_t value, int size)
    {
        for (int i = 0; i < size; i++)
            bytes_.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    std::vector<unsigned char> bytes_;
};

// RIFF, then "fmt ", for float a "fact" chunk with the frame count and a
// "PAD " chunk where libsndfile's PEAK chunk would stand, then "data".
Bytes header(std::uint32_t frames, std::uint32_t dataSize, int rate, SampleFormat format)
{
    const bool isFloat = format == SampleFormat::Float;
    const std::uint32_t bytesPerFrame = isFloat ? 8 : 4;
    const std::uint32_t extra = isFloat ? (8 + 4) + (8 + 24) : 0;
    Bytes out;
    out.text("RIFF");
    out.u32(4 + (8 + 16) + extra + (8 + dataSize));
    out.text("WAVE");
    out.text("fmt ");
    out.u32(16);
    out.u16(isFloat ? 3 : 1); // IEEE float or integer PCM
    out.u16(2);
    out.u32(static_cast<std::uint32_t>(rate));
    out.u32(static_cast<std::uint32_t>(rate) * bytesPerFrame);
    out.u16(bytesPerFrame);
    out.u16(isFloat ? 32 : 16);
    if (isFloat)
    {
        out.text("fact");
        out.u32(4);
        out.u32(frames);
        out.text("PAD ");
        out.u32(24);
        out.zeros(24);
    }
    out.text("data");
    out.u32(dataSize);
    return out;
}

// One loop as stereo frames. Resampling may overshoot full scale a little;
// integer samples are limited first, then scaled by 32767 and rounded to
// nearest, as libsndfile converts, so they never wrap around.
Bytes frames(const std::vector<float>& loop, SampleFormat format)
{
    Bytes out;
    for (const float sample : loop)
    {
        if (format == SampleFormat::Float)
        {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &sample, sizeof bits);
            out.u32(bits);
            out.u32(bits);
        }
        else
        {
            const float limited = std::clamp(sample, -1.0f, 1.0f);
            const auto value = static_cast<std::int16_t>(std::lrintf(static_cast<float>(limited * 32767.0)));
            const auto bits = static_cast<std::uint16_t>(value);
            out.u16(bits);
            out.u16(bits);
        }
    }
    return out;
}
} // namespace

void writeStereoWav(OutputTarget& target, const std::vector<float>& loop, int loops, int rate,
                    SampleFormat format)
{
    const std::uint64_t bytesPerFrame = format == SampleFormat::Float ? 8 : 4;
    const std::uint64_t frameCount = static_cast<std::uint64_t>(loop.size()) * static_cast<std::uint64_t>(loops);
    const std::uint64_t dataSize = frameCount * bytesPerFrame;
    // RIFF sizes are 32-bit; the largest render allowed stays far below.
    if (dataSize > std::numeric_limits<std::uint32_t>::max() - 100)
        throw OutputError("cannot write " + target.description() + ": the render is too long for a WAV file");

    const Bytes head = header(static_cast<std::uint32_t>(frameCount), static_cast<std::uint32_t>(dataSize), rate, format);
    target.write(head.data().data(), head.data().size());
    const Bytes body = frames(loop, format);
    for (int i = 0; i < loops; i++)
        target.write(body.data().data(), body.data().size());
}
} // namespace skyhum::render
