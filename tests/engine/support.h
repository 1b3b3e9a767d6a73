// Helpers shared by the engine tests: the engine's FFT resources as an RAII
// object, capture of the standard streams, a private temporary folder, and
// the phase sequence the engine's generator yields from its start.
#pragma once

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace skyhum_test
{
// fftwSetup() for the lifetime of the object, fftwTeardown() at its end.
class EngineBuffers
{
public:
    EngineBuffers() { fftwSetup(); }
    ~EngineBuffers() { fftwTeardown(); }
    EngineBuffers(const EngineBuffers&) = delete;
    EngineBuffers& operator=(const EngineBuffers&) = delete;
};

// Redirects stdout or stderr (at the descriptor level, so both stdio and
// iostreams are caught) into a temporary file until text() is called or the
// object ends.
class StreamCapture
{
public:
    explicit StreamCapture(FILE* stream)
        : stream_(stream), file_(std::tmpfile(), &std::fclose)
    {
        flushAll();
        saved_ = ::dup(::fileno(stream_));
        ::dup2(::fileno(file_.get()), ::fileno(stream_));
    }

    ~StreamCapture() { restore(); }

    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    // Ends the capture and returns everything written meanwhile.
    std::string text()
    {
        restore();
        std::string out;
        std::rewind(file_.get());
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_.get())) > 0)
            out.append(buffer, n);
        return out;
    }

private:
    void flushAll()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(stream_);
    }

    void restore()
    {
        if (saved_ < 0)
            return;
        flushAll();
        ::dup2(saved_, ::fileno(stream_));
        ::close(saved_);
        saved_ = -1;
    }

    FILE* stream_;
    std::unique_ptr<FILE, int (*)(FILE*)> file_;
    int saved_ = -1;
};

// A fresh folder under the system's temporary folder, removed with its
// contents when the object ends.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "skyhum-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + name);
    }

private:
    std::filesystem::path path_;
};

// The file name (without folder) of model m's spectrum file.
inline std::string modelFileName(int m)
{
    return std::filesystem::path(file_names[m]).filename().string();
}

// The phases the engine draws, in order, from its generator's start. Leaves
// the generator at its start.
inline std::vector<double> phasesFromStart(size_t count)
{
    restartEngineRand();
    std::vector<double> phases(count);
    for (double& phase : phases)
        phase = static_cast<double>(engineRand()) / 2147483647.0 * 6.2831853 - 3.14159265;
    restartEngineRand();
    return phases;
}

// The value the engine's generator gives after `draws` earlier draws from
// its start.
inline int randAfter(long draws)
{
    restartEngineRand();
    for (long i = 0; i < draws; i++)
        engineRand();
    return engineRand();
}

inline double modulus(const fftw_complex& z)
{
    return std::hypot(z[0], z[1]);
}
} // namespace skyhum_test
