// A sweep's cue file: one key a line, `time configuration position [gain]`,
// the times in seconds rising strictly from a first key at 0. `#` starts a
// comment and blank lines are ignored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace skyhum::render
{
struct CueKey
{
    double time = 0.0;         // seconds
    int configuration = 1;     // 1..5
    double position = 0.0;     // 0..2, unrounded: the sweep rounds what it interpolates
    std::optional<double> gain; // 0..1; every key gives one or none does
};

// The longest sweep, the length of the longest --loops render (1000 loops
// of 3 s), which keeps a sweep's samples well inside memory.
constexpr double longestSweepSeconds = 3000.0;

// The keys of `text`, read from the file called `name`. Throws UsageError
// "NAME:LINE: what is wrong" for the first bad line: a value --config,
// --position or --gain would refuse, a time that does not rise, a first
// key not at 0, a wrong number of fields, keys that disagree about giving a
// gain; and "NAME: ..." for a file with fewer than two keys.
std::vector<CueKey> parseCues(const std::string& text, const std::string& name);

// The same from the file; throws UsageError when it cannot be read.
std::vector<CueKey> readCueFile(const std::filesystem::path& file);
} // namespace skyhum::render
