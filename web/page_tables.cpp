// The controls, the knobs and the engine's sizes written out as JSON.
#include "page_tables.h"

#include "core/controls.h"
#include "core/universe_knobs.h"
#include "emulator/textbook_box.h"
#include "ui/spectrum_geometry.h"
#include "engine/dimensions.h"

#include <cstdio>
#include <sstream>

namespace skyhum::web
{
namespace
{
// Every digit a double needs, so the page reads back the same number.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A text of the table: plain words and symbols, with no quote or backslash.
std::string quoted(const char* text)
{
    return std::string("\"") + text + "\"";
}

// The box's name as the page's script tells its knobs apart.
const char* boxName(core::UniverseBox box)
{
    return box == core::UniverseBox::textbook ? "textbook" : "lambdaCdm";
}

void writeControl(std::ostringstream& out, const char* key, const core::ControlRow& row)
{
    out << quoted(key) << ":{\"id\":" << static_cast<int>(row.control) << ",\"words\":" << quoted(row.words)
        << ",\"minimum\":" << number(row.minimum) << ",\"maximum\":" << number(row.maximum)
        << ",\"step\":" << number(row.step) << ",\"start\":" << number(row.start)
        << ",\"inEffectAtStart\":" << number(row.inEffectAtStart)
        << ",\"keyStep\":" << number(row.keyStep) << ",\"fineKeyStep\":" << number(row.fineKeyStep) << "}";
}
} // namespace

std::string tablesJson()
{
    using core::Control;
    std::ostringstream out;
    out << "{\"controls\":{";
    writeControl(out, "master", core::rowOf(Control::Master));
    out << ",";
    writeControl(out, "configuration", core::rowOf(Control::Configuration));
    out << ",";
    writeControl(out, "position", core::rowOf(Control::Position));
    out << ",";
    writeControl(out, "peakWidth", core::rowOf(Control::PeakWidth));
    out << ",";
    writeControl(out, "band", core::rowOf(Control::Band));
    out << "},\"knobs\":[";
    for (std::size_t k = 0; k < core::universeKnobCount; k++)
    {
        const core::UniverseKnob& knob = core::universeKnobTable[k];
        // Each box's knobs start at its default universe.
        const core::UniversePoint start = knob.box == core::UniverseBox::textbook
                                              ? core::textbookPoint(emulator::TextbookParameters{})
                                              : core::UniversePoint{};
        out << (k ? "," : "") << "{\"name\":" << quoted(knob.name) << ",\"symbol\":" << quoted(knob.symbol)
            << ",\"words\":" << quoted(knob.words) << ",\"unit\":" << quoted(knob.unit)
            << ",\"step\":" << number(knob.step) << ",\"decimals\":" << knob.decimals
            << ",\"minimum\":" << number(core::knobMinimum(k)) << ",\"maximum\":" << number(core::knobMaximum(k))
            << ",\"start\":" << number(core::knobValue(start, k)) << ",\"box\":" << quoted(boxName(knob.box))
            << ",\"parameter\":" << knob.parameter << "}";
    }
    out << "],\"sampleRate\":" << engine::sampleRate << ",\"loopLength\":" << engine::loopLength
        << ",\"leastMatter\":" << number(emulator::textbookLeastMatter)
        << ",\"transformLength\":" << engine::transformLength << ",\"peakSlots\":" << engine::peakSlots
        << ",\"fadeFrames\":" << core::crossfadeFrames(core::knobCrossfadeMilliseconds) << ",\"axisMarks\":[";
    // The numbers under the spectrum's axis, where the window's view puts them.
    for (std::size_t m = 0; m < ui::axisMarks.size(); m++)
        out << (m ? "," : "") << ui::axisMarks[m].hertz;
    out << "]}";
    return out.str();
}
} // namespace skyhum::web
