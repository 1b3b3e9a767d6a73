// Helpers for the skyhum-render tests: running the real executable as a
// child process, reading its WAV files back, computing in this process the
// loop the program plays, looking at spectra, and the texts and hashes of
// the tool's output kept beside the tests.
#pragma once

#include "tools/render_options.h"

#include <complex>
#include <filesystem>
#include <string>
#include <vector>

namespace render_test
{
// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Names of the entries in the folder, hidden ones included.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

struct RunResult
{
    int exitCode = -1; // -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// Runs skyhum-render with `arguments` and waits for it.
RunResult runRender(const std::vector<std::string>& arguments);

// The folder the tool reads by default: CMB_Data beside it.
std::filesystem::path defaultSpectrumFolder();

struct WavContents
{
    int rate = 0;
    int channels = 0;
    int format = 0; // libsndfile's SF_FORMAT_* bits
    std::vector<float> left;
    std::vector<float> right;
    std::vector<short> leftPcm; // the left channel as 16-bit integers
};

// Reads a stereo file through libsndfile; fails the current test if it
// cannot be opened or is not stereo.
WavContents readWav(const std::filesystem::path& file);

// The loop the program plays after its start-up and one change to the
// options' controls: the default set as the program reads it at launch,
// through the render's engine, which runs core's start-up sequence and
// plays each sample as the audio callback scales it.
std::vector<float> programLoop(const skyhum::render::RenderOptions& options);

// The peak table the program prints at start-up for the default set.
std::string programPeakTable();

// The SHA-256 of a file's bytes, in lower-case hex as sha256sum prints it.
std::string sha256OfFile(const std::filesystem::path& file);

// A file's bytes, whole.
std::string fileText(const std::filesystem::path& file);

// The text of a file under tests/render/expected.
std::string expectedText(const std::string& name);

// The discrete Fourier transform of a real signal, bins 0..size/2.
std::vector<std::complex<double>> spectrumOf(const std::vector<float>& signal);

// The `count` strongest partials (in whole Hz) of a loop of three seconds at
// `rate`, sorted ascending; `share` receives their part of the loop's energy.
// The DFT of a 3 s loop has a bin every 1/3 Hz. A partial of f Hz reaches
// the loop through segments of 1 s under a triangular window, whose spectrum
// first falls to zero 2 Hz away, so it spreads over bins 3f-5..3f+5. Each
// whole frequency gathers the energy of those bins; a partial is a frequency
// that gathers more than both its neighbours.
std::vector<int> strongestPartialsHz(const std::vector<float>& loop, int rate, int count, double& share);

// A file's EBU R128 integrated loudness (LUFS) and true peak (dBFS), from
// its decoded channels at its rate, by libebur128 in this process.
struct MeasuredLoudness
{
    double integrated;
    double truePeak;
};
MeasuredLoudness measuredLoudness(const std::vector<std::vector<float>>& channels, int rate);

// Writes a spectrum file in the fixed-column layout: one 52-character
// record (51 characters and a line feed) per multipole, the value in
// characters 7..20.
void writeSpectrumFile(const std::filesystem::path& file, const std::vector<double>& values);
} // namespace render_test
