// The command line of skyhum-render: what to render and where to write it.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace skyhum::render
{
enum class SampleFormat
{
    Float, // 32-bit IEEE float
    Pcm16, // 16-bit integers, clipped to full scale
};

// Everything that decides the rendered loop and the file it goes to. The
// defaults are the program's state right after start-up, so that a render
// without options is what its first Play plays.
struct RenderOptions
{
    int configuration = 1;   // 1..5
    float position = 0.0f;   // 0..2, on the position slider's 0.001 grid
    int bandLow = 40;        // lowest multipole kept, 40..2999
    int bandHigh = 2999;     // highest multipole kept, bandLow..2999
    double peakWidth = 1.0;  // factor on the peak widths, 0.01..1
    float gain = 0.5f;       // 0..1
    int loops = 1;           // whole loops written one after another
    int rate = 5996;         // frames per second: 5996, 44100 or 48000
    SampleFormat format = SampleFormat::Float;
    std::filesystem::path dataFolder; // empty: the default set, CMB_Data beside the executable
    std::filesystem::path output;
};

enum class Command
{
    Render,
    PrintPeaks,
    ListDataSet,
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

// The text that --help prints.
std::string helpText();
} // namespace skyhum::render
