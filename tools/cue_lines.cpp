// The lines of a cue file, and the checks every kind of key takes.
#include "cue_lines.h"

#include "render_options.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

namespace skyhum::render
{
namespace
{
std::vector<std::string> fieldsOf(const std::string& line)
{
    // Without a '#', find gives npos and substr keeps the whole line; a line starting with '#'
    // leaves no fields. Extraction splits on any white space, so the carriage return of a CRLF
    // line ending disappears as well.
    std::istringstream words(line.substr(0, line.find('#')));
    std::vector<std::string> fields;
    for (std::string word; words >> word;)
        fields.push_back(word);
    return fields;
}

// from_chars ignores the locale, as the options' parser does.
std::optional<double> timeValue(const std::string& text)
{
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The number must fill the whole field: for "1.5s" parsing stops at the 's', so the field is
    // refused. The finite test is needed because from_chars accepts "inf" and "nan".
    if (error != std::errc() || stop != end || !std::isfinite(value) || value < 0.0)
        return std::nullopt;
    return value;
}
} // namespace

CueLine::CueLine(std::string file, int number, std::vector<std::string> fields)
    : file_(std::move(file)), number_(number), fields_(std::move(fields))
{
}

void CueLine::refuse(const std::string& what) const
{
    throw UsageError(file_ + ":" + std::to_string(number_) + ": " + what);
}

double CueLine::time() const
{
    const auto time = timeValue(fields_.at(0));
    if (!time || *time > longestSweepSeconds)
        refuse("the time must be a number of seconds from 0 to " + std::to_string(int(longestSweepSeconds)) +
               " (got '" + fields_[0] + "')");
    return *time;
}

double CueLine::gain(const std::string& text) const
{
    const auto gain = gainValue(text);
    if (!gain)
        refuse("the gain must be " + allowedGains() + " (got '" + text + "')");
    return *gain;
}

std::vector<CueLine> cueLines(const std::string& text, const std::string& name)
{
    std::vector<CueLine> lines;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); number++)
    {
        std::vector<std::string> fields = fieldsOf(line);
        // Blank and comment-only lines are dropped here but still counted by number, so messages
        // point at the real line of the file. It also means each CueLine made here has a first
        // field for time() and checkFollows to read.
        if (!fields.empty())
            lines.emplace_back(name, number, std::move(fields));
    }
    return lines;
}

void checkFollows(const CueLine& line, const CueTiming& key, const CueTiming* first, const CueTiming* last)
{
    const std::string& written = line.fields().front();
    if (first == nullptr && key.time != 0.0)
        line.refuse("the first key must be at time 0 (got '" + written + "')");
    // Equal times are refused too, so two neighbouring keys are a non-zero time apart.
    if (last != nullptr && key.time <= last->time)
        line.refuse("the times must rise from key to key (got '" + written + "' after " + std::to_string(last->time) +
                    ")");
    // Comparing with the first key alone is enough, since every key between has already passed
    // this same test.
    if (first != nullptr && key.gain.has_value() != first->gain.has_value())
        line.refuse(key.gain ? "this key gives a gain and the first does not: give every key a gain or none"
                             : "this key gives no gain and the first does: give every key a gain or none");
}

void checkKeyCount(std::size_t keys, const std::string& name)
{
    if (keys < 2)
        throw UsageError(name + ": a sweep needs at least two keys, the first at time 0");
}

std::string cueFileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    // An empty file passes this test: inserting no characters marks text as failed, not in. It
    // then yields no keys and is refused by checkKeyCount.
    if (!in || in.bad())
        throw UsageError("--sweep must name a readable cue file (cannot read '" + file.string() + "')");
    return text.str();
}
} // namespace skyhum::render
