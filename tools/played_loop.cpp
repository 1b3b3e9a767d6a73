#include "played_loop.h"

#include "data/data_set.h"
#include "engine/engine.h"

#include <fcntl.h>
#include <sys/mman.h>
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

// Points file descriptor 1 at `fd` for its lifetime. The peak analysis
// writes its table with both printf and std::cout; both end up on fd 1.
class StandardOutputRedirected
{
public:
    explicit StandardOutputRedirected(int fd)
    {
        std::fflush(stdout);
        std::cout.flush();
        saved_ = dup(STDOUT_FILENO);
        if (fd < 0 || saved_ < 0 || dup2(fd, STDOUT_FILENO) < 0)
        {
            const std::string reason = std::strerror(errno);
            if (saved_ >= 0)
                close(saved_);
            throw std::runtime_error("cannot keep the peak table off standard output: " + reason);
        }
    }
    ~StandardOutputRedirected()
    {
        std::fflush(stdout);
        std::cout.flush();
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    StandardOutputRedirected(const StandardOutputRedirected&) = delete;
    StandardOutputRedirected& operator=(const StandardOutputRedirected&) = delete;

private:
    int saved_ = -1;
};

// A descriptor closed when the object goes.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};
} // namespace

std::vector<float> renderPlayedLoop(const RenderOptions& options, const std::filesystem::path& spectra)
{
    EngineSession engine(spectra);
    // The draws a fresh program makes, whatever ran before in this process.
    restartEngineRand();
    readAllFilesCMBFAST();
    {
        const Descriptor null(open("/dev/null", O_WRONLY | O_CLOEXEC));
        const StandardOutputRedirected quiet(null.get());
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

std::string peakTable(const std::filesystem::path& spectra)
{
    const EngineSession engine(spectra);
    readAllFilesCMBFAST();
    const Descriptor memory(memfd_create("skyhum-peaks", MFD_CLOEXEC));
    {
        const StandardOutputRedirected captured(memory.get());
        findPeaks();
    }
    std::string table;
    char buffer[4096];
    ssize_t n = 0;
    lseek(memory.get(), 0, SEEK_SET);
    while ((n = read(memory.get(), buffer, sizeof buffer)) > 0)
        table.append(buffer, static_cast<std::size_t>(n));
    if (n < 0)
        throw std::runtime_error(std::string("cannot read back the peak table: ") + std::strerror(errno));
    const auto* set = skyhum::data::userDataSet();
    if (set == nullptr)
        return table; // the default set: exactly as the program prints it

    // A user's set: the same rows, under the set's name and each model's
    // slot and label.
    std::string labelled = "set: " + set->name + "\n";
    char row[128];
    for (int m = 0; m < 15; m++)
    {
        const std::string label = skyhum::data::modelLabel(*set, m);
        labelled += "model " + std::to_string(m) + ", " + skyhum::data::slotName(m) + (label.empty() ? "" : ": ") +
                    label + "\n";
        for (int n = 0; n < 20 && peak[m][n] != 0; n++)
        {
            std::snprintf(row, sizeof row, "file %d peak number %d is %d, bw = %d\n", m, n, peak[m][n], peakBW[m][n]);
            labelled += row;
        }
        labelled += "\n\n";
    }
    return labelled;
}
} // namespace skyhum::render
