// The table of the fifteen spectrum files and the two readers that fill the
// model spectra `fft` from them.
#include "engine/engine.h"
#include "data_location.h"
#include "text_numbers.h"
#include "data_set.h"
#include "file_bytes.h"
#include "fixed_column.h"
#include "cl_file.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <system_error>

const char* const file_names[16] = {
    "/CMB_Data/conf1_min.dat", "/CMB_Data/conf1_med.dat", "/CMB_Data/conf1_max.dat",
    "/CMB_Data/conf2_min.dat", "/CMB_Data/conf2_med.dat", "/CMB_Data/conf2_max.dat",
    "/CMB_Data/conf3_min.dat", "/CMB_Data/conf3_med.dat", "/CMB_Data/conf3_max.dat",
    "/CMB_Data/conf4_min.dat", "/CMB_Data/conf4_med.dat", "/CMB_Data/conf4_max.dat",
    "/CMB_Data/conf5_min.dat", "/CMB_Data/conf5_med.dat", "/CMB_Data/conf5_max.dat",
    nullptr,
};

std::filesystem::path files[15];
std::filesystem::path spectrumFolder;

namespace
{
// The whitespace reader's bound: 2999 lines of a few columns are far
// shorter; anything past it is no spectrum this reader can use.
constexpr size_t wholeTableLimit = size_t{16} << 20;

// Set with the paths: the places looked in when the default data set was
// wanted and neither holds it, so that the warnings say where to put it.
std::string placesLookedIn;

// The fifteen paths: the entries of file_names beside the executable when
// its CMB_Data folder is there, otherwise the same files in the default data
// folder found elsewhere (an installed tree), or in spectrumFolder when set.
void locateFiles()
{
    const auto beside = skyhum::data::executableFolder();
    const auto folder = skyhum::data::defaultDataFolder();
    const bool besideExecutable = folder == beside / "CMB_Data";
    placesLookedIn = spectrumFolder.empty() && !skyhum::data::defaultDataFolderFound()
                         ? skyhum::data::describeDefaultDataFolderCandidates()
                         : std::string();
    for (int i = 0; file_names[i] != nullptr; i++)
    {
        const auto name = std::filesystem::path(file_names[i]).filename();
        if (!spectrumFolder.empty())
            files[i] = spectrumFolder / name;
        else if (besideExecutable)
            files[i] = beside.string() + file_names[i];
        else
            files[i] = folder / name;
    }
}

// One line on stderr for a file that cannot be read, naming the places
// looked in when the default data set was found in none of them.
void reportUnreadable(const std::filesystem::path& path)
{
    if (placesLookedIn.empty())
        std::fprintf(stderr, "skyhum: cannot read spectrum file %s\n", path.string().c_str());
    else
        std::fprintf(stderr, "skyhum: cannot read spectrum file %s: looked in %s\n",
                     path.filename().string().c_str(), placesLookedIn.c_str());
}

// At most `limit` bytes of the file as characters, into `text` (whose
// storage, like that of `bytes`, is reused from file to file). A file that
// cannot be read gives the empty text, so its model is silent; one line on
// stderr says which file. So does a file larger than the limit, of which
// only the start is kept.
void loadText(const std::filesystem::path& path, size_t limit, std::string& bytes, std::u32string& text)
{
    text.clear();
    skyhum::data::FileBytes file = skyhum::data::readFileBytes(path, limit);
    if (!file.problem.empty())
    {
        reportUnreadable(path);
        bytes.clear();
        return;
    }
    if (file.truncated)
        std::fprintf(stderr, "skyhum: spectrum file %s is larger than %zu bytes; only its first %zu bytes are read\n",
                     path.string().c_str(), limit, limit);
    bytes = std::move(file.bytes);
    skyhum::decodeText(bytes, text);
}

// Model m's values from a fixed-column file, read as the shipped layout is
// read: the leading number of each value field, 0 where there is none. A
// file of CR LF records is read by line. What would leave the model silent
// or partial without a word is said on stderr: a short file, and values too
// large to sound (which would overflow the synthesis), after which the
// model is silent.
void readFixedColumnValues(const std::filesystem::path& path, double (&values)[2999])
{
    std::fill(std::begin(values), std::end(values), 0.0);
    const auto file = skyhum::data::readFileBytes(path, skyhum::data::fixedColumnByteLimit);
    if (!file.problem.empty())
    {
        reportUnreadable(path);
        return;
    }
    if (file.truncated)
        std::fprintf(stderr,
                     "skyhum: spectrum file %s is larger than %zu bytes; only its first 2999 records are read\n",
                     path.string().c_str(), skyhum::data::fixedColumnByteLimit);

    const skyhum::data::FixedColumnText text(file.bytes);
    for (int k = 0; k < 2999; k++)
        values[k] = skyhum::leadingDecimal(text.field(k, 7, 21));

    if (text.completeRecords() < 2999)
        std::fprintf(stderr, "skyhum: spectrum file %s holds %d of 2999 records; the bins after them are silent\n",
                     path.string().c_str(), text.completeRecords());

    for (int k = 0; k < 2999; k++)
        if (!(std::fabs(values[k]) <= skyhum::data::largestAmplitude))
        {
            std::fprintf(stderr,
                         "skyhum: spectrum file %s: the value %g of record %d is too large to sound; the model is "
                         "silent\n",
                         path.string().c_str(), values[k], k);
            std::fill(std::begin(values), std::end(values), 0.0);
            return;
        }
}

// Characters [start, end) of text, cut at its end.
std::u32string_view slice(const std::u32string& text, size_t start, size_t end)
{
    if (start >= text.size())
        return {};
    return std::u32string_view(text).substr(start, std::min(end, text.size()) - start);
}

void storePolar(int m, int k, double value, double phase)
{
    fft[m][k][0] = value * std::cos(phase);
    fft[m][k][1] = value * std::sin(phase);
}

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t';
}

// Field starting at or after pos within line: blanks and tabs skipped, then
// the characters up to the next blank, tab or the end of the line.
std::u32string_view nextField(std::u32string_view line, size_t& pos)
{
    while (pos < line.size() && isBlank(line[pos]))
        pos++;
    const size_t start = pos;
    while (pos < line.size() && !isBlank(line[pos]) && line[pos] != U'\n')
        pos++;
    return line.substr(start, pos - start);
}
} // namespace

void readAllFilesCMBFAST()
{
    locateFiles();

    // A user's set was read and checked whole before the engine started.
    if (const auto* set = skyhum::data::userDataSet())
    {
        for (int m = 0; m < 15; m++)
            files[m] = set->files[static_cast<size_t>(m)].path;
        skyhum::data::commitSpectra(*set);
        return;
    }

    double values[2999];
    for (int m = 0; m < 15; m++)
    {
        readFixedColumnValues(files[m], values);
        for (int k = 0; k < 2999; k++)
            storePolar(m, k, values[k], randomPhase());
    }
}

void readAllFiles()
{
    locateFiles();
    std::string bytes;
    std::u32string text;
    for (int m = 0; m < 15; m++)
    {
        loadText(files[m], wholeTableLimit, bytes, text);
        size_t pos = 0;
        int lines = 0;
        while (lines < 2999 && pos < text.size())
        {
            const double phase = randomPhase();

            // A line runs up to and including its line feed; the last line
            // may end at the end of the text instead.
            const size_t feed = text.find(U'\n', pos);
            const size_t end = feed == std::u32string::npos ? text.size() : feed + 1;
            const std::u32string_view line = slice(text, pos, end);
            pos = end;

            size_t at = 0;
            const int n = skyhum::leadingInteger(nextField(line, at));
            const double value = skyhum::leadingDecimal(nextField(line, at));

            // Lines naming no bin of the spectrum store nothing.
            if (n >= 0 && n <= 2998)
                storePolar(m, n, value, phase);
            lines++;
        }
        std::printf("read file %d\n", m);
        std::fflush(stdout);
    }
}
