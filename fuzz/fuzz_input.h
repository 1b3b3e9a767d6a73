// What the fuzz targets share: the input seen as text, as a command line
// or as files in a folder of the process's own, and the properties every
// spectrum a reader accepts must have whatever the input was.
#pragma once

#include "data/cl_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace skyhum::fuzz
{
inline std::string_view textOf(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The input split at each NUL into the arguments after argv[0], as a shell
// would hand them over; `argv` points into `words` and ends with a null.
struct CommandLine
{
    std::vector<std::string> words;
    std::vector<char*> argv;

    CommandLine(const char* program, std::string_view input)
    {
        words.emplace_back(program);
        for (std::size_t start = 0; start <= input.size() && !input.empty();)
        {
            const std::size_t end = std::min(input.find('\0', start), input.size());
            words.emplace_back(input.substr(start, end - start));
            start = end + 1;
        }
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(argv.size() - 1); }
};

// A folder of this process's own, emptied for every input and removed when
// the process ends, so that runs side by side never share files.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "skyhum-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& emptied() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            std::filesystem::remove_all(entry.path());
        return path_;
    }

private:
    std::filesystem::path path_;
};

// What every accepted spectrum gives, whatever the file held: one value and
// one line per bin, and multipoles given or none.
inline void checkSpectrum(const data::SpectrumRead& read)
{
    const bool sized = read.values.size() == data::spectrumBins && read.lineOfBin.size() == data::spectrumBins;
    const bool none = read.lowest == -1 && read.highest == -1;
    const bool given = read.lowest >= 0 && read.highest >= 0;
    if (!sized || !(none || given))
        std::abort();
}

// What the probes look at: the start of the file.
inline std::string_view headOf(std::string_view bytes)
{
    return bytes.substr(0, 8192);
}

// Whether `read` accepted the file, its spectrum checked; a refusal is an
// answer too.
template <typename Read>
bool accepted(Read&& read)
{
    try
    {
        checkSpectrum(read());
        return true;
    }
    catch (const data::SpectrumError&)
    {
        return false;
    }
}
// An emulator weights file ends in an FNV-1a hash of the rest, which a
// mutation almost never keeps right; the input gets a right one, so that
// the checks behind it are reached. (That a wrong hash is refused, the
// weights' own tests show.)
inline void rehashWeights(std::vector<unsigned char>& bytes)
{
    constexpr std::size_t hashSize = 8;
    if (bytes.size() < hashSize)
        return;
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i + hashSize < bytes.size(); i++)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    for (std::size_t i = 0; i < hashSize; i++)
        bytes[bytes.size() - hashSize + i] = static_cast<unsigned char>(hash >> (8 * i));
}
} // namespace skyhum::fuzz
