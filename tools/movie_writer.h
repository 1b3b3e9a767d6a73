// A movie: H.264 pictures at 30 frames a second and the sound at 48000
// frames a second, through FFmpeg's libraries. MP4 takes AAC sound, for
// presentation programs; Matroska takes 24-bit FLAC, lossless for editing.
#pragma once

#include "output_target.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace skyhum::render
{
enum class MovieContainer
{
    Mp4,
    Matroska,
};

constexpr int movieFramesPerSecond = 30;

// The encoders a container needs are in this build of FFmpeg. Throws
// OutputError naming the one that is missing.
void requireMovieEncoders(MovieContainer container);

// One picture, 32-bit pixels in B, G, R, A byte order, rows `stride` bytes apart.
struct FramePixels
{
    const std::uint8_t* bgra = nullptr;
    int stride = 0;
};

// What the movie shows: `count` frames of `width` x `height` pixels (both
// even, as H.264's 4:2:0 pictures need); frames with equal keys look the
// same, so a picture is drawn and converted once for a run of them.
struct MoviePictures
{
    int width = 0;
    int height = 0;
    long count = 0;
    std::function<long(long frame)> keyOf;
    std::function<FramePixels(long key)> draw; // valid until the next call
};

// Writes the movie to `target` (a regular file): `pictures`, and `sound`
// (mono samples at 48000 per second) on both channels. `progress` hears
// the share of frames written. Throws OutputError.
void writeMovie(OutputTarget& target, MovieContainer container, const std::vector<float>& sound,
                const MoviePictures& pictures, const std::function<void(double)>& progress);
} // namespace skyhum::render
