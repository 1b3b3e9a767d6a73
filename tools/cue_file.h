// A sweep's cue file: one key a line, `time configuration position [gain]`,
// as cue_lines.h reads every cue file.
#pragma once

#include "cue_lines.h"

#include <string>
#include <vector>

namespace skyhum::render
{
struct CueKey : CueTiming
{
    int configuration = 1;     // 1..5
    double position = 0.0;     // 0..2, unrounded: the sweep rounds what it interpolates
};

// The keys of `text`, read from the file called `name`. Throws UsageError
// "NAME:LINE: what is wrong" for the first bad line: a value --config,
// --position or --gain would refuse, a time that does not rise, a first
// key not at 0, a wrong number of fields, keys that disagree about giving a
// gain; and "NAME: ..." for a file with fewer than two keys.
std::vector<CueKey> parseCues(const std::string& text, const std::string& name);
} // namespace skyhum::render
