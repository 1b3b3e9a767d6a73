// Where the keys of a JSON text stand: the parser the manifest is read with
// keeps no positions, so a fault in a value is placed by finding its key in
// the text again.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace skyhum::data
{
// A key inside nested objects, outermost first: {"files", "conf1_min", "unit"}.
using JsonKeyPath = std::vector<std::string>;

class JsonKeyLines
{
public:
    // Scans `text` once; a text that is not JSON gives what was found before
    // the fault.
    explicit JsonKeyLines(std::string_view text);

    // The 1-based line of the key at `path`, or of its nearest enclosing key
    // found; 1 for the empty path (the text's first line).
    int lineOf(const JsonKeyPath& path) const;

private:
    std::map<JsonKeyPath, int> lines_; // the first occurrence of each key
};
} // namespace skyhum::data
