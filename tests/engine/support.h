// Helpers shared by the engine tests: capture of the standard streams, a
// private temporary folder, the shipped layout's file names, a folder read
// into an engine as the program reads the shipped set, and the phases a
// generator yields from where it stands.
#pragma once

#include "core/startup.h"
#include "data/data_set.h"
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
    return skyhum::data::slotName(m) + ".dat";
}

// The fixed-column files of `folder` read leniently, as the shipped set is,
// and given to the engine with their phases.
inline void readFixedColumnFolder(skyhum::engine::Engine& engine, const std::filesystem::path& folder)
{
    engine.setSpectra(skyhum::core::spectraOf(skyhum::data::readDefaultDataSet(folder)));
}

// The next `count` phases the engine draws from a generator that stands
// where `from` stands (a fresh generator: the sequence's start); `from`
// itself does not move. The phase is worked out here from the number drawn,
// so that a wrong mapping in the engine shows.
inline std::vector<double> phasesFrom(skyhum::engine::PhaseGenerator from, size_t count)
{
    std::vector<double> phases(count);
    for (double& phase : phases)
        phase = static_cast<double>(from.next()) / 2147483647.0 * 6.2831853 - 3.14159265;
    return phases;
}

// A generator standing where a new one stands after `draws` draws: where
// an engine's stands after work known to draw that many.
inline skyhum::engine::PhaseGenerator generatorAfter(long draws)
{
    skyhum::engine::PhaseGenerator generator;
    for (long i = 0; i < draws; i++)
        generator.next();
    return generator;
}

// The value a generator standing where `from` stands gives after `draws`
// earlier draws.
inline int drawAfter(skyhum::engine::PhaseGenerator from, long draws)
{
    for (long i = 0; i < draws; i++)
        from.next();
    return from.next();
}

// The number `engine`'s generator gives next, seen the way the engine shows
// it: setSpectra gives bin 0 of model 0 of a spectrum of ones exactly the
// cosine and sine of that draw's phase, and the phase, which stays inside
// (-pi, pi), maps back to the one number it came from. It replaces the
// engine's spectra and moves its generator on, so a test asks it last.
inline int nextDraw(skyhum::engine::Engine& engine)
{
    skyhum::engine::Spectra ones;
    ones.fill(skyhum::engine::Spectrum(skyhum::engine::binCount, 1.0));
    engine.setSpectra(ones);
    const fftw_complex& first = engine.modelSpectrum(0)[0];
    const double phase = std::atan2(first[1], first[0]);
    return static_cast<int>(std::lround((phase + 3.14159265) / 6.2831853 * 2147483647.0));
}

inline double modulus(const fftw_complex& z)
{
    return std::hypot(z[0], z[1]);
}
} // namespace skyhum_test
