#include "played_loop.h"

#include "engine/engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

namespace skyhum::render
{
namespace
{
// The FFT buffers and plans for the lifetime of one render.
class EngineSession
{
public:
    explicit EngineSession(const std::filesystem::path& spectra)
    {
        spectrumFolder = spectra;
        fftwSetup();
    }
    ~EngineSession() { fftwTeardown(); }
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;
};

// Points file descriptor 1 at /dev/null for its lifetime. The peak analysis
// writes its table with both printf and std::cout; both end up on fd 1.
class StandardOutputSilenced
{
public:
    StandardOutputSilenced()
    {
        std::fflush(stdout);
        std::cout.flush();
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0)
        {
            const std::string reason = std::strerror(errno);
            if (null >= 0)
                close(null);
            if (saved_ >= 0)
                close(saved_);
            throw std::runtime_error("cannot keep the peak table off standard output: " + reason);
        }
        close(null);
    }
    ~StandardOutputSilenced()
    {
        std::fflush(stdout);
        std::cout.flush();
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    StandardOutputSilenced(const StandardOutputSilenced&) = delete;
    StandardOutputSilenced& operator=(const StandardOutputSilenced&) = delete;

private:
    int saved_ = -1;
};
} // namespace

std::vector<float> renderPlayedLoop(const RenderOptions& options, const std::filesystem::path& spectra)
{
    EngineSession engine(spectra);
    // The draws a fresh program makes, whatever ran before in this process.
    restartEngineRand();
    readAllFilesCMBFAST();
    {
        const StandardOutputSilenced quiet;
        findPeaks();
    }

    // The program's start-up: a blend before any loop exists (silent), then
    // the first synthesis pass with the globals' initial settings.
    soundInterp(1, 0.0f);
    freq_HP = 40;
    freq_LP = 3000;
    bwRatio = 1.0;
    modFFT();

    // What the band notification queued at start-up does, or a later change
    // of the band or peak-width slider: a new pass, then the blend.
    freq_HP = options.bandLow;
    freq_LP = options.bandHigh;
    bwRatio = options.peakWidth;
    modFFT();
    soundInterp(options.configuration, options.position);

    // The audio callback's product: the float gain widened to double, the
    // result narrowed to float.
    std::vector<float> loop(17988);
    const double gain = options.gain;
    for (size_t t = 0; t < loop.size(); t++)
        loop[t] = static_cast<float>(gain * sound_out[t].load(std::memory_order_relaxed));
    return loop;
}

void printPeakTable(const std::filesystem::path& spectra)
{
    const EngineSession engine(spectra);
    readAllFilesCMBFAST();
    findPeaks();
}
} // namespace skyhum::render
