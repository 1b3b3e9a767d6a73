// The lines of a program's printed text, without their line ends: what the
// tests compare a stdout or stderr with, one line at a time.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace test_text
{
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace test_text
