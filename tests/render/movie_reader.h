// Movies and pictures read back with FFmpeg's libraries: what their
// streams say, their sound, and their pictures as grey levels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace render_test
{
struct StreamInfo
{
    std::string codec;
    int width = 0, height = 0;
    double framesPerSecond = 0.0;
    std::string pixelFormat;
    int sampleRate = 0, channels = 0;
    std::string sampleFormat;
    int bitsPerSample = 0;
};

struct MovieInfo
{
    double seconds = 0.0;
    std::vector<StreamInfo> streams;
};

MovieInfo probeMovie(const std::filesystem::path& file);

// The decoded sound, channel by channel, as floats in -1..1.
std::vector<std::vector<float>> decodeSound(const std::filesystem::path& file);

// One picture as 8-bit grey levels (BT.709 luma, as the movie stores it).
struct GreyPicture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> level; // row by row

    int at(int x, int y) const { return level[static_cast<size_t>(y) * width + x]; }
};

// Every picture of a movie, or the one picture of a PNG file.
std::vector<GreyPicture> decodePictures(const std::filesystem::path& file);

// Mean absolute difference of grey levels within rows top..bottom-1.
double meanDifference(const GreyPicture& a, const GreyPicture& b, int top, int bottom);
} // namespace render_test
