// The text skyhum --help prints; the controls' ranges, defaults and keys in
// it come from the table of controls.
#include "launch_options.h"

#include "audio/buffer_frames.h"
#include "core/controls.h"
#include "core/help_words.h"
#include "osc/udp_port.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace skyhum::app
{
using core::Control;
using core::rowOf;

namespace
{
// The generated lines and the hand-typed text in launchHelpText share this column: two spaces and
// 19 characters put the words after 21 characters. The raw text there has its 21 spaces typed in,
// so a change here moves the generated lines only. The type is std::size_t because helpLine gives
// a sum with it to std::max beside a string's size, and both arguments must have one type.
constexpr std::size_t helpColumn = 19; // where an option's words start, after two spaces
// Twenty-one spaces, for the lines that carry on a description. The parentheses matter: with
// braces the string would hold two characters, one of code 21 and a space.
const std::string helpIndent(2 + helpColumn, ' ');

// "  --config N         " and what follows it.
std::string helpLine(const std::string& left, const std::string& words)
{
    std::string line = "  " + left;
    // Pads to the column, or by one space when the left part already reaches it, so the resize
    // never cuts text. "--config N" makes 12 characters and is filled to 21; a left part of 19
    // characters makes 21 and grows to 22, its words starting one place late.
    line.resize(std::max(line.size() + 1, 2 + helpColumn), ' ');
    return line + words + "\n";
}

// The table holds the option's name without its dashes, which are added here. The row's valueName
// follows as the placeholder, so the left part of the line comes wholly from the table.
std::string optionHelp(const core::ControlRow& row, const std::string& words)
{
    return helpLine(std::string("--") + row.launchOption + " " + row.valueName, words);
}

// The options that set where the controls start, from the table.
std::string startOptionsHelp()
{
    using core::numberText;
    using core::rangeText;
    const auto& configuration = rowOf(Control::Configuration);
    const auto& position = rowOf(Control::Position);
    const auto& master = rowOf(Control::Master);
    const auto& peakWidth = rowOf(Control::PeakWidth);
    const auto& band = rowOf(Control::Band);
    // Peak width shows the value in effect at the start, not the row's start as the other defaults
    // here do. It is written with one decimal, so 30 would read "30.0"; snprintf cuts anything
    // beyond 15 characters.
    char wholePeaks[16];
    std::snprintf(wholePeaks, sizeof wholePeaks, "%.1f", peakWidth.inEffectAtStart);
    // The band's default is its whole range, built from the row's limits in the LO:HI form: limits
    // of 2 and 1500 would give "2:1500".
    const std::string bandRange = numberText(band.minimum) + ":" + numberText(band.maximum);
    // Each optionHelp ends its own line, so a description that runs on needs helpIndent before its
    // next part and its own line break after it. These breaks are placed by hand: longer words in
    // the table make a line longer and do not wrap it.
    return optionHelp(configuration, std::string(configuration.words) + " " + rangeText(configuration) +
                                         " (default " + numberText(configuration.start) + ")") +
           optionHelp(position, std::string(position.words) + " " + rangeText(position) +
                                    " between the variants: 0 is variant 1 of") +
           helpIndent + "the panel, 1 variant 2, 2 variant 3 (default " + numberText(position.start) + ")\n" +
           optionHelp(master, std::string(master.words) + " " + rangeText(master) + " (default " +
                                  numberText(master.start) + ")") +
           optionHelp(peakWidth, std::string(peakWidth.words) + " " + rangeText(peakWidth) +
                                     " (default: whole peaks, " + wholePeaks + ")") +
           optionHelp(band, "the multipoles that sound, " + numberText(band.minimum) + " <= LO <= HI <= " +
                                numberText(band.maximum)) +
           helpIndent + "(default " + bandRange + ")\n";
}

// Gives one line for a row that has keys, and an empty string for a row without, so the result can
// be appended as it is.
std::string keyHelp(const core::ControlRow& row)
{
    using core::numberText;
    const std::string what = std::string("the ") + row.words;
    const std::string by = ", by " + numberText(row.keyStep);
    switch (row.keys)
    {
    // Digits pick a value outright, so the line gives the row's range as the keys and leaves the
    // step out: a range of 1 to 5 reads "1 .. 5".
    case core::Keys::Digits:
        return helpLine(numberText(row.minimum) + " .. " + numberText(row.maximum), what);
    // A fineKeyStep of zero means the row has no finer step, and the words about Shift are then
    // left out. Only this case looks at that field.
    case core::Keys::LeftRight:
        return helpLine("Left, Right",
                        what + by + (row.fineKeyStep > 0.0 ? " (with Shift, by " + numberText(row.fineKeyStep) + ")" : ""));
    case core::Keys::UpDown:
        return helpLine("Up, Down", what + by);
    case core::Keys::None:
        break;
    }
    return {};
}

// How the sound goes over to a new loop, and how soon it answers.
std::string outputOptionsHelp()
{
    using core::numberText;
    const auto& crossfade = rowOf(Control::Crossfade);
    // The buffer size has no row in the table, so its line is built directly from the audio
    // constants. One constant serves as both upper limit and default, so the option can only make
    // the buffers smaller.
    return helpLine("--buffer-frames N", "frames of each audio buffer, " + std::to_string(audio::fewestFramesPerBuffer) +
                                             ".." + std::to_string(audio::framesPerBuffer) + " (default " +
                                             std::to_string(audio::framesPerBuffer) + "); fewer answer") +
           helpIndent + "the controls sooner, with more risk of dropouts on a busy\n" + helpIndent + "machine\n" +
           optionHelp(crossfade, "fade over " + std::string(crossfade.valueName) + " milliseconds, " +
                                     core::rangeText(crossfade) + ", from the loop") +
           helpIndent + "playing to the next where a control or a set switch changes\n" + helpIndent +
           "it (default " + numberText(crossfade.start) + ": at once)\n";
}

// --universe's words, with the names of the emulator's parameters from its
// table.
std::string universeHelp()
{
    // "--universe UNIVERSE" with its two spaces fills all 21 characters, so the words start on the
    // line below it. launchHelpText puts neither an indent nor a final line break around this
    // text; both have to come from wrappedWords, which is given the column.
    return core::wrappedWords(
        "play spectra the emulator computes instead: fields " + core::universeFieldsWords() +
            ", y=NAME:FROM:TO the three variants; the rest is the Planck 2018 best fit (in the textbook box " +
            core::textbookDefaultsText() + "). A value outside the emulator's box is refused (exit status 2). One "
            "universe (no x=) plays alone, its seven knobs turned with the keys, the mouse or /skyhum/universe/NAME",
        2 + helpColumn);
}

// The keys that move controls, from the table, in the order the help
// lists them.
std::string keysHelp()
{
    std::string text;
    // The outer loop sets the order of the kinds of keys, and the table sets the order within a
    // kind. A new kind needs a place in this list and a case in keyHelp; without either, its keys
    // are missing from the help and nothing reports it.
    for (const core::Keys keys : {core::Keys::Digits, core::Keys::LeftRight, core::Keys::UpDown})
        for (const core::ControlRow& row : core::controlTable)
            if (row.keys == keys)
                text += keyHelp(row);
    return text;
}
} // namespace

std::string launchHelpText()
{
    // Raw literals print their spaces and line breaks as typed, and each stops where a computed
    // part goes in. Those parts end with their own line break, except the port number, which
    // stands inside a line: the bracket that closes "(default" is the first character of the
    // literal after it. A closing bracket directly followed by a double quote would end a literal
    // early, so the text must not contain that pair.
    return R"(Usage: skyhum [options]

Plays the cosmic microwave background: the angular power spectra of fifteen
cosmological models as sound, multipole l at l Hz, with a window to choose
and blend the models and an OSC remote control.

Options:
  --data DIR         play the data set in DIR: fifteen spectra named
                     conf1_min.dat .. conf5_max.dat or listed in its
                     skyhum-data.json, each in the fixed-column layout, CLASS
                     or CAMB output, or a table of l and TT (default: CMB_Data
                     beside this executable, else ../share/skyhum/CMB_Data
                     from it, as installed). DIR may also name a shipped
                     set: "default", or "sky" (the Planck 2018 measured sky
                     beside models); a folder of that name wins. A set that
                     cannot be played is refused with one line naming the
                     file and the fault, and exit status 2.
  --universe UNIVERSE
)" + universeHelp() + R"(  --data-root DIR    let the OSC remote control load data sets from folders
                     inside DIR (/skyhum/data); may be given more than once.
                     Shipped sets, and the folder of --data, may always be
                     loaded; any other folder is refused
  --osc-port N       UDP port of the OSC remote control (default )" + std::to_string(osc::defaultPort) + R"()
  --osc-listen ADDR  listen for OSC on this address only, for example
                     127.0.0.1 (default: every interface)
  --audio-device NAME  play through the output device NAME, as
                     --list-audio-devices prints it (default: the default
                     output, which is the sound server where one runs)
)" + outputOptionsHelp() + R"(  --list-audio-devices  print the names of the output devices, one a
                     line, and exit

Where to start, for a show that must come back to a known state (each is
set through its slider as the program starts, as a hand would set it, and
in effect before the remote control answers anything):
)" + startOptionsHelp() + R"(  --play             start the sound as the program starts
  --quiet            leave the peak table out of standard output, so that
                     a show's log holds the OSC trace lines only
  --present          open in presentation view (F11 toggles it, Esc leaves)
  --headless         run without a window and without a display: sound, the
                     OSC remote control and the options above, until SIGTERM
                     or SIGINT (exit status 0); for installations and services

  --help             print this help and exit
  --version          print the version and exit

Keys, when the window has the focus (they win over a focused control):
  Space              Play, or Stop while playing
)" + keysHelp() + R"(  Ctrl+O             open another data set
  Ctrl+Q             quit, as closing the window does
  F11                presentation view on or off (Esc leaves it)
  Tab                move the focus between the controls
  U                  the universe view: one universe alone, turned with
                     its seven knobs (at the point of --universe POINT, or
                     Planck's); Esc goes back to the panel. There Tab
                     chooses a knob and the arrows turn it by its step (a
                     tenth of it with Shift)
)";
}

} // namespace skyhum::app
