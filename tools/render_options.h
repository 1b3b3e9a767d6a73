// The command line of skyhum-render: what to render and where to write it.
#pragma once

#include "core/controls.h"
#include "core/universe_description.h"
#include "engine/dimensions.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skyhum::render
{
enum class SampleFormat
{
    Float, // 32-bit IEEE float
    Pcm16, // 16-bit integers, clipped to full scale
};

// What OUTPUT's name asks for: a sound file, a movie of the spectrum in step
// with the sound, or one picture of it.
enum class OutputKind
{
    Wav,
    Mp4, // H.264 and AAC, for presentation programs
    Mkv, // H.264 and 24-bit FLAC, for editing
    Png,
    Svg,
};

// What a picture shows.
enum class PictureView
{
    Spectrum, // the loop's spectrum with its caption, as a movie frame
    Set,      // the fifteen spectra, their peaks and the bins that sound
};

// The size of movie frames and pictures, and the sizes --size allows:
// even (H.264's 4:2:0 pictures need it) from a small preview up to 4K.
constexpr int defaultFrameWidth = 1280;
constexpr int defaultFrameHeight = 720;
constexpr int smallestFrameWidth = 320;
constexpr int smallestFrameHeight = 180;
constexpr int largestFrameWidth = 3840;
constexpr int largestFrameHeight = 2160;

// Everything that decides the rendered loop and the file it goes to. The
// defaults are the program's state right after start-up, so that a render
// without options is what its first Play plays.
struct RenderOptions
{
    // The controls, in their ranges; the position on its slider's steps.
    int configuration = static_cast<int>(core::rowOf(core::Control::Configuration).start);
    float position = static_cast<float>(core::rowOf(core::Control::Position).start);
    int bandLow = static_cast<int>(core::rowOf(core::Control::Band).minimum);
    int bandHigh = static_cast<int>(core::rowOf(core::Control::Band).start);
    double peakWidth = core::rowOf(core::Control::PeakWidth).inEffectAtStart;
    float gain = static_cast<float>(core::rowOf(core::Control::Master).start);
    // The integrated loudness (LUFS) to scale the file to, in place of the gain.
    std::optional<double> loudness;
    int loops = 1;           // whole loops written one after another
    int rate = engine::sampleRate; // frames per second: the engine's own, 44100 or 48000
    SampleFormat format = SampleFormat::Float;
    std::filesystem::path dataFolder; // empty: the default set, CMB_Data beside the executable
    // A universe set (or one universe) computed by the emulator instead of
    // a folder's spectra, and its text as written.
    std::optional<core::UniverseDescription> universe;
    std::string universeText;
    std::filesystem::path cues;       // a sweep's cue file; empty: one fixed blend
    PictureView picture = PictureView::Spectrum;
    // A movie's frames and a picture, in pixels.
    int width = defaultFrameWidth;
    int height = defaultFrameHeight;
    OutputKind kind = OutputKind::Wav;
    std::filesystem::path output;
};

// Movies carry their sound at this rate.
constexpr int movieRate = 48000;

enum class Command
{
    Render,
    PrintPeaks,
    PrintSpectrum,
    ListDataSet,
    ListShippedSets,
    Help,
    Version,
};

struct ParsedCommandLine
{
    Command command = Command::Render;
    RenderOptions options;
};

// A command line the tool cannot accept. The message is one line that names
// the option and what it allows; the tool exits with status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Parses and checks argv. Throws UsageError for anything out of range,
// malformed, unknown, missing or superfluous. Does not look at the file system.
ParsedCommandLine parseCommandLine(int argc, char* argv[]);

// The checks --config, --position and --gain make, for values that come
// from elsewhere (a sweep's cues): the value, or nothing for one the option
// would refuse. The position comes unrounded; snapPosition rounds it as the
// option does.
std::optional<int> configurationValue(std::string_view text);
std::optional<double> positionValue(std::string_view text);
std::optional<double> gainValue(std::string_view text);
// What each of them allows, for messages: "a whole number from 1 to 5".
std::string allowedConfigurations();
std::string allowedPositions();
std::string allowedGains();
// The position slider's rounding: to the nearest 0.001, half-way upward,
// then kept as a 32-bit float.
float snapPosition(double position);

// The text that --help prints.
std::string helpText();
} // namespace skyhum::render
