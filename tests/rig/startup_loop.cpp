#include "startup_loop.h"

#include "engine/engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace rig
{
namespace
{
// Sends this process's stdout to /dev/null while it lives.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0)
        {
            ::dup2(null, 1);
            ::close(null);
        }
    }
    ~QuietStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        if (saved_ >= 0)
        {
            ::dup2(saved_, 1);
            ::close(saved_);
        }
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_;
};
} // namespace

std::vector<double> startupLoop()
{
    // The C library promises that rand() after srand(1) gives the sequence
    // of a program that never called srand.
    std::srand(1);
    freq_HP = 40;
    freq_LP = 3000;
    bwRatio = 1.0;

    fftwSetup();
    readAllFilesCMBFAST();
    {
        QuietStdout quiet;
        findPeaks();
    }
    soundInterp(1, 0.0f);
    modFFT();
    freq_HP = 40;
    freq_LP = 2999;
    modFFT();
    soundInterp(1, 0.0f);
    fftwTeardown();

    std::vector<double> loop(17988);
    for (int t = 0; t < 17988; t++)
        loop[t] = sound_out[t].load(std::memory_order_relaxed);
    return loop;
}
} // namespace rig
