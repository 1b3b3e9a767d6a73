#include "engine_replica.h"

#include "engine/engine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace rig
{
namespace
{
// Runs `work` with this process's stdout going to a temporary file and
// returns what it wrote.
template <typename Work>
std::string captureStdout(Work work)
{
    std::cout.flush();
    std::fflush(stdout);
    std::FILE* capture = std::tmpfile();
    if (capture == nullptr)
        throw std::runtime_error("cannot create a temporary file");
    const int saved = ::dup(1);
    ::dup2(::fileno(capture), 1);
    work();
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);

    std::string text;
    std::rewind(capture);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0)
        text.append(buffer, n);
    std::fclose(capture);
    return text;
}
} // namespace

EngineReplica::EngineReplica()
{
    // The engine's generator from its start: the draws of a fresh program.
    restartEngineRand();
    freq_HP = 40;
    freq_LP = 3000;
    bwRatio = 1.0;
    gl = nullptr;

    fftwSetup();
    readAllFilesCMBFAST();
    peakTable_ = captureStdout([] { findPeaks(); });
    soundInterp(1, 0.0f);
    modFFT();
    // The band notification queued by the start-up.
    freq_HP = 40;
    freq_LP = 2999;
    modFFT();
    soundInterp(1, 0.0f);
}

EngineReplica::~EngineReplica()
{
    fftwTeardown();
}

std::vector<double> EngineReplica::loop(int index, float x) const
{
    soundInterp(index, x);
    std::vector<double> samples(17988);
    for (int t = 0; t < 17988; t++)
        samples[t] = sound_out[t].load(std::memory_order_relaxed);
    return samples;
}
} // namespace rig
