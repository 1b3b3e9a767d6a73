// Fills the manual pages' values from the source, so that they say what
// the programs do: copies standard input to standard output with each
// %%CONTROL.FIELD%% replaced from the table of controls, for example
// %%band.max%% (2999) or %%position.keystep%% (0.1), and each of a few
// other names (%%osc.port%%, %%knobs.names%% ...) from the constant or
// table it stands for. A name it does not know stops the build, so a page
// cannot ship with a hole in it.
#include "core/controls.h"
#include "core/help_words.h"
#include "core/universe_knobs.h"
#include "emulator/textbook_box.h"
#include "engine/dimensions.h"
#include "osc/udp_port.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace
{
using skyhum::core::Control;
using skyhum::core::ControlRow;

const ControlRow* rowNamed(const std::string& name)
{
    static const struct
    {
        const char* name;
        Control control;
    } names[] = {
        {"master", Control::Master},
        {"configuration", Control::Configuration},
        {"position", Control::Position},
        {"peakwidth", Control::PeakWidth},
        {"band", Control::Band},
        {"crossfade", Control::Crossfade},
    };
    for (const auto& n : names)
        if (name == n.name)
            return &skyhum::core::rowOf(n.control);
    return nullptr;
}

// The values that are not a control's.
bool otherValueText(const std::string& name, std::string& text)
{
    if (name == "osc.port")
        text = std::to_string(skyhum::osc::defaultPort);
    else if (name == "osc.highestport")
        text = std::to_string(skyhum::osc::highestPort);
    else if (name == "engine.rate")
        text = std::to_string(skyhum::engine::sampleRate);
    else if (name == "knobs.names")
        text = skyhum::core::knobNamesText(skyhum::core::UniverseBox::lambdaCdm, ", ", ", ");
    else if (name == "knobs.addresses")
    {
        // The first knob's whole address, then the others' last part.
        for (const auto& knob : skyhum::core::universeKnobTable)
            text += text.empty() ? std::string("*") + knob.oscAddress + "*" : std::string(", */") + knob.name + "*";
    }
    else if (name == "textbook.andnames")
        text = skyhum::core::knobNamesText(skyhum::core::UniverseBox::textbook, ", ", " and ");
    else if (name == "textbook.defaults")
        text = skyhum::core::textbookDefaultsText();
    else if (name == "textbook.leastmatter")
        text = skyhum::core::numberText(skyhum::emulator::textbookLeastMatter);
    else if (name == "parameters.names")
        text = skyhum::core::parameterNamesText(", ", ", ");
    else if (name == "parameters.andnames")
        text = skyhum::core::parameterNamesText(", ", " and ");
    else
        return false;
    return true;
}

bool fieldText(const ControlRow& row, const std::string& field, std::string& text)
{
    using skyhum::core::numberText;
    if (field == "min")
        text = numberText(row.minimum);
    else if (field == "max")
        text = numberText(row.maximum);
    else if (field == "step")
        text = numberText(row.step);
    else if (field == "start")
        text = numberText(row.start);
    else if (field == "keystep")
        text = numberText(row.keyStep);
    else if (field == "finekeystep")
        text = numberText(row.fineKeyStep);
    else if (field == "ineffect")
    {
        // As the help texts write it: "1.0".
        char oneDecimal[32];
        std::snprintf(oneDecimal, sizeof oneDecimal, "%.1f", row.inEffectAtStart);
        text = oneDecimal;
    }
    else
        return false;
    return true;
}
} // namespace

int main()
{
    const std::string marker = "%%";
    const std::string in{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    std::string out;
    std::size_t at = 0;
    for (std::size_t open; (open = in.find(marker, at)) != std::string::npos;)
    {
        const std::size_t close = in.find(marker, open + marker.size());
        const std::string name = in.substr(open + marker.size(), close - open - marker.size());
        const std::size_t dot = name.find('.');
        const ControlRow* row = dot == std::string::npos ? nullptr : rowNamed(name.substr(0, dot));
        std::string text;
        const bool known =
            row != nullptr ? fieldText(*row, name.substr(dot + 1), text) : otherValueText(name, text);
        if (close == std::string::npos || !known)
        {
            std::cerr << "man_page_values: no value named '" << name << "'\n";
            return 1;
        }
        out += in.substr(at, open - at) + text;
        at = close + marker.size();
    }
    out += in.substr(at);
    std::cout << out;
    return std::cout.flush() ? 0 : 1;
}
