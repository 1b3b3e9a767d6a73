// Wrapping a help text's paragraph, and the lists of names it prints.
#include "help_words.h"

#include "universe_knobs.h"

#include "emulator/parameters.h"

#include <sstream>

namespace skyhum::core
{
std::string wrappedWords(const std::string& words, std::size_t indent)
{
    const std::string margin(indent, ' ');
    std::istringstream in(words);
    std::string text, line, word;
    while (in >> word)
    {
        if (!line.empty() && indent + line.size() + 1 + word.size() > helpWidth)
        {
            text += margin + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        text += margin + line + "\n";
    return text;
}

namespace
{
template <typename Names, typename NameOf>
std::string joined(const Names& names, const std::string& separator, NameOf nameOf)
{
    std::string text;
    for (const auto& entry : names)
        text += (text.empty() ? "" : separator) + std::string(nameOf(entry));
    return text;
}
} // namespace

std::string parameterNamesText(const std::string& separator)
{
    return joined(emulator::parameterNames, separator, [](const char* name) { return name; });
}

std::string knobNamesText(const std::string& separator)
{
    return joined(universeKnobTable, separator, [](const UniverseKnob& knob) { return knob.name; });
}
} // namespace skyhum::core
