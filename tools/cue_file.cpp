/*
 * Turns each line of a cue file that holds fields into a key with a time, a configuration, a
 * position and an optional gain. The shared reader splits the text, calls readKey for a line, then
 * checks the key against those before it, so readKey judges each line on its own.
 */
#include "cue_file.h"

#include "render_options.h"

namespace skyhum::render
{
namespace
{
constexpr std::size_t fieldsWithoutGain = 3;
constexpr std::size_t fieldsWithGain = 4;

CueKey readKey(const CueLine& line)
{
    const std::vector<std::string>& fields = line.fields();
    // This comes before any indexing, because fields[1] and fields[2] below rely on it; refuse
    // throws.
    if (fields.size() != fieldsWithoutGain && fields.size() != fieldsWithGain)
        line.refuse("a key is 'time configuration position [gain]' (got " + std::to_string(fields.size()) +
                    " fields)");

    CueKey key;
    key.time = line.time();
    const auto configuration = configurationValue(fields[1]);
    if (!configuration)
        line.refuse("the configuration must be " + allowedConfigurations() + " (got '" + fields[1] + "')");
    key.configuration = *configuration;
    const auto position = positionValue(fields[2]);
    if (!position)
        line.refuse("the position must be " + allowedPositions() + " (got '" + fields[2] + "')");
    key.position = *position;
    if (fields.size() == fieldsWithGain)
        key.gain = line.gain(fields[3]);
    return key;
}
} // namespace

std::vector<CueKey> parseCues(const std::string& text, const std::string& name)
{
    return readKeys<CueKey>(text, name, readKey);
}
} // namespace skyhum::render
