// Wrapping a help text's paragraph, and the lists of names it prints.
#include "help_words.h"

#include "number_text.h"
#include "universe_knobs.h"

#include "emulator/parameters.h"

#include <sstream>
#include <vector>

namespace skyhum::core
{
std::string wrappedWords(const std::string& words, std::size_t indent)
{
    const std::string margin(indent, ' ');
    // Reading with >> splits at any white space, so line breaks and runs of spaces in `words` come
    // out as single spaces.
    std::istringstream in(words);
    std::string text, line, word;
    while (in >> word)
    {
        // The 1 is the space before the word: with an indent of 20 and 50 characters on the line,
        // a word of 6 just fits (77) and one of 7 wraps. An empty line is never flushed, so a word
        // too long for any line stands whole on its own and overruns the width.
        if (!line.empty() && indent + line.size() + 1 + word.size() > helpWidth)
        {
            text += margin + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // Flushes the last line; without any words the result is empty, not a bare margin.
    if (!line.empty())
        text += margin + line + "\n";
    return text;
}

namespace
{
// `last` goes only before the final name, so two names are parted by `last` alone and a single
// name gets neither.
template <typename Names, typename NameOf>
std::string joined(const Names& names, const std::string& separator, const std::string& last, NameOf nameOf)
{
    std::string text;
    for (std::size_t at = 0; at < names.size(); at++)
        text += (at == 0 ? "" : at + 1 == names.size() ? last : separator) + std::string(nameOf(names[at]));
    return text;
}
} // namespace

std::string parameterNamesText(const std::string& separator, const std::string& last)
{
    return joined(emulator::parameterNames, separator, last, [](const char* name) { return name; });
}

std::string knobNamesText(UniverseBox box, const std::string& separator, const std::string& last)
{
    const BoxKnobs knobs = knobsOf(box);
    // Copies the box's own rows, a contiguous run of the table, because joined needs a size and an
    // index from 0.
    return joined(std::vector<UniverseKnob>(universeKnobTable.begin() + knobs.first,
                                            universeKnobTable.begin() + knobs.first + knobs.count),
                  separator, last, [](const UniverseKnob& knob) { return knob.name; });
}

std::string textbookDefaultsText()
{
    const BoxKnobs knobs = knobsOf(UniverseBox::textbook);
    const UniversePoint defaults = textbookPoint({});
    std::string text;
    // `knob` counts through the whole table, not from the box's first knob, as both the table and
    // knobValue are given it.
    for (std::size_t knob = knobs.first; knob < knobs.first + knobs.count; knob++)
        text += (text.empty() ? "" : " ") + std::string(universeKnobTable[knob].name) + "=" +
                shortestText(knobValue(defaults, knob));
    return text;
}

std::string universeFieldsWords()
{
    return "NAME=VALUE apart by spaces, NAME one of " + parameterNamesText(" ", " ") +
           " (or H0 in km/s/Mpc, A_s in 1e-9, N_eff), or in the textbook box " +
           knobNamesText(UniverseBox::textbook, " ", " ") + " (" + emulator::textbookMatterName +
           " in place of the first or second not given); x=NAME:FROM:TO spans the five configurations";
}
std::string notWithOnePointWords(const std::string& option)
{
    return option + " cannot go with a --universe that is one point: it has no configurations or variants (give "
                    "x=NAME:FROM:TO for a set)";
}
} // namespace skyhum::core
