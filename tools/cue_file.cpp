#include "cue_file.h"

#include "render_options.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace skyhum::render
{
namespace
{
constexpr std::size_t fieldsWithoutGain = 3;
constexpr std::size_t fieldsWithGain = 4;

std::vector<std::string> fieldsOf(const std::string& line)
{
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
    if (error != std::errc() || stop != end || !std::isfinite(value) || value < 0.0)
        return std::nullopt;
    return value;
}
} // namespace

std::vector<CueKey> parseCues(const std::string& text, const std::string& name)
{
    std::vector<CueKey> keys;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); number++)
    {
        const auto refuse = [&](const std::string& what) {
            throw UsageError(name + ":" + std::to_string(number) + ": " + what);
        };
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.empty())
            continue;
        if (fields.size() != fieldsWithoutGain && fields.size() != fieldsWithGain)
            refuse("a key is 'time configuration position [gain]' (got " + std::to_string(fields.size()) +
                   " fields)");

        CueKey key;
        const auto time = timeValue(fields[0]);
        if (!time || *time > longestSweepSeconds)
            refuse("the time must be a number of seconds from 0 to " + std::to_string(int(longestSweepSeconds)) +
                   " (got '" + fields[0] + "')");
        key.time = *time;
        const auto configuration = configurationValue(fields[1]);
        if (!configuration)
            refuse("the configuration must be " + allowedConfigurations() + " (got '" + fields[1] + "')");
        key.configuration = *configuration;
        const auto position = positionValue(fields[2]);
        if (!position)
            refuse("the position must be " + allowedPositions() + " (got '" + fields[2] + "')");
        key.position = *position;
        if (fields.size() == fieldsWithGain)
        {
            key.gain = gainValue(fields[3]);
            if (!key.gain)
                refuse("the gain must be " + allowedGains() + " (got '" + fields[3] + "')");
        }

        if (keys.empty() && key.time != 0.0)
            refuse("the first key must be at time 0 (got '" + fields[0] + "')");
        if (!keys.empty() && key.time <= keys.back().time)
            refuse("the times must rise from key to key (got '" + fields[0] + "' after " +
                   std::to_string(keys.back().time) + ")");
        if (!keys.empty() && key.gain.has_value() != keys.front().gain.has_value())
            refuse(key.gain ? "this key gives a gain and the first does not: give every key a gain or none"
                            : "this key gives no gain and the first does: give every key a gain or none");
        keys.push_back(key);
    }
    if (keys.size() < 2)
        throw UsageError(name + ": a sweep needs at least two keys, the first at time 0");
    return keys;
}

std::vector<CueKey> readCueFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in || in.bad())
        throw UsageError("--sweep must name a readable cue file (cannot read '" + file.string() + "')");
    return parseCues(text.str(), file.string());
}
} // namespace skyhum::render
