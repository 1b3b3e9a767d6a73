// The text skyhum-render --help prints, section by section; the controls'
// ranges and defaults in it come from the table of controls, the names of a
// universe's parameters and knobs from theirs.
#include "render_options.h"
#include "sweep_clock.h"

#include "core/controls.h"
#include "core/help_words.h"
#include "core/universe_description.h"
#include "engine/dimensions.h"

#include <cstdio>
#include <string>

namespace skyhum::render
{
namespace
{
using core::Control;
using core::rowOf;

// Where an option's words start, after its name and value.
constexpr std::size_t optionColumn = 20;

// Short names for the two core functions that turn a control's figures into text, so that the
// sections below can splice them in between raw strings.
const auto number = core::numberText;
const auto range = core::rangeText;
// The rows are bound once and read by the usage and control sections alike, so a start value
// quoted in both comes from the same field.
const core::ControlRow& configuration = rowOf(Control::Configuration);
const core::ControlRow& position = rowOf(Control::Position);
const core::ControlRow& band = rowOf(Control::Band);
const core::ControlRow& peakWidth = rowOf(Control::PeakWidth);
const core::ControlRow& gain = rowOf(Control::Master);

// Keeps one decimal even for a whole number: 2.0 comes out as "2.0" and 0.5 as "0.5". The
// peak-width factor is written this way in both places that quote it.
std::string oneDecimal(double value)
{
    char text[32];
    // snprintf stops at the buffer's 32 bytes, so a very long number would be cut short and not
    // overrun it.
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Reads the constant that parseRate also compares with, so the rate the help names is the one
// --rate accepts as native.
std::string nativeRate()
{
    return std::to_string(engine::sampleRate);
}

// --universe's words, with the names of the emulator's parameters, at the
// column where every option's words start.
std::string universeHelp()
{
    // The words go in as one run and wrappedWords breaks them. The caller sets the next option
    // straight after this text, so the wrapped block has to bring its own last line break.
    return core::wrappedWords(
        "spectra computed by the emulator instead of read: fields " + core::universeFieldsWords() +
            " and y=NAME:FROM:TO the three variants; the rest is the Planck 2018 best fit (in the textbook box " +
            core::textbookDefaultsText() + "). Without x it is one universe (a POINT), on one loudness scale "
            "for all of its box",
        optionColumn);
}

// The lines of use, and what a render holds without options.
std::string usageHelp()
{
    // Line breaks inside the raw strings are printed as they stand, so a literal closed and
    // reopened around a value must carry on in the same column. The band is quoted as
    // minimum..start, since its row's start is the upper edge. The peak width is quoted from
    // inEffectAtStart, here and in its option's default, where the other controls use start. The 3
    // seconds are typed by hand: 17988 samples at 5996 per second make 3.
    return R"(Usage: skyhum-render [options] OUTPUT.wav|.mp4|.mkv|.png|.svg
       skyhum-render --sweep CUES [options] OUTPUT.wav|.mp4|.mkv
       skyhum-render --peaks [--data DIR | --universe UNIVERSE]
       skyhum-render --list [--data DIR | --universe UNIVERSE]
       skyhum-render --print-spectrum --universe POINT
       skyhum-render --list-sets

Writes the loop that Skyhum plays to a stereo WAV file (both channels equal),
with no display and no audio device. Without options the file holds, sample
for sample, what Skyhum's first Play after start-up plays: configuration )" + number(configuration.start) + R"(,
position )" + number(position.start) + ", band " + number(band.minimum) + ".." + number(band.start) +
           ", peak-width factor " + oneDecimal(peakWidth.inEffectAtStart) + ", gain " + number(gain.start) + R"(, one 3-second loop
at )" + nativeRate() + R"( frames per second.

OUTPUT's ending chooses what is written: .wav the sound; .mp4 (H.264 and
AAC) or .mkv (H.264 and 24-bit FLAC) a movie at 30 frames per second of
the spectrum in step with the sound, at 48000 frames per second; .png or
.svg one picture. Movies and pictures are 1280x720 unless --size says
otherwise, and go to regular files.

)";
}

// The options that set the controls, from the table of controls.
std::string controlOptionsHelp()
{
    // Opens with the "Options:" heading, so this section has to come before the other option
    // sections. The ranges and defaults follow the table, but the option names are typed here,
    // while the parser takes them from each row's renderOption: a name changed in the table must
    // be changed here too.
    return R"(Options:
  --config N        configuration )" + range(configuration) + " (default " + number(configuration.start) + R"()
  --position X      position between the variants, 0 (min) .. 1 (med) .. 2 (max);
                    rounded to the position slider's steps of )" + number(position.step) + " (default " + number(position.start) + R"()
  --band LO:HI      multipoles kept, )" + number(band.minimum) + " <= LO <= HI <= " + number(band.maximum) + " (default " +
           number(band.minimum) + ":" + number(band.start) + R"()
  --peak-width F    factor on the peak widths, )" + range(peakWidth) + " (default " + oneDecimal(peakWidth.inEffectAtStart) + R"()
  --gain G          output gain, )" + range(gain) + " (default " + number(gain.start) + R"()
)";
}

// How loud, how long and at what rate the sound is written.
std::string outputOptionsHelp()
{
    // Carries on the list under the heading above. Apart from the native rate, the limits are
    // plain text: 1..1000 must match applyOption's call for the loops, -60..-5 the constants
    // parseLoudness tests, and the two other rates those in parseRate.
    return R"(  --loudness L      scale the sound file or movie to L LUFS integrated
                    loudness (EBU R128), -60..-5, measured on the file as
                    written at its rate, in place of --gain; refused (status
                    2, naming the most the sound allows) when the true peak
                    would pass -1 dBFS: no limiter changes the sound
  --loops N         whole loops, one after another, 1..1000 (default 1)
  --rate R          )" + nativeRate() + R"( (native), 44100 or 48000 frames per second
                    (default )" + nativeRate() + R"(; other rates through a band-limited resampler)
  --format F        float (32-bit, default) or pcm16
)";
}

// Where the spectra come from.
std::string spectraOptionsHelp()
{
    // Fifteen is five configurations times three variants, min, med and max, which is what
    // conf1_min.dat to conf5_max.dat spell out. The universe words are spliced in under their own
    // option line because they are too long to sit beside it.
    return R"(  --data DIR        a data set: a folder of fifteen spectra, conf1_min.dat ..
                    conf5_max.dat or as its skyhum-data.json lists them, in
                    the fixed-column layout, CLASS or CAMB output, or a table
                    of l and TT (default: CMB_Data beside this executable,
                    else ../share/skyhum/CMB_Data from it, as installed);
                    or a shipped set by name: "default", or "sky" (the
                    Planck 2018 measured sky beside models). A folder of that
                    name in the current folder wins
  --universe UNIVERSE
)" + universeHelp() + R"(  --print-spectrum  print the emulated D_l (uK^2) of a --universe POINT, one
                    line 'l D_l' for l = 2..3000
)";
}

// A sweep, and what a movie or picture shows.
std::string sweepOptionsHelp()
{
    // The knob names are fetched twice, once for each emulator box, because a POINT in the
    // textbook box takes other names in its keys. Literals that stand side by side are joined
    // before any + is applied; a + between two plain literals would not compile, so one operand of
    // each + has to be a std::string. The block length comes from sweepBlockFrames, but the 120
    // frames of the crossfade are typed by hand.
    return R"(  --sweep CUES      play the cue file's keys, one a line: 'time configuration
                    position [gain]', times in seconds rising from 0; the
                    controls follow them once per )" + std::to_string(sweepBlockFrames) + R"( frames. With a
)" + core::wrappedWords("--universe POINT a key is 'time NAME=VALUE ... [gain=G]', NAME one of " +
                                core::knobNamesText(core::UniverseBox::lambdaCdm, " ", " ") + " (" +
                                core::amplitudeName + " in " + core::amplitudeUnitText + "), or of a textbook POINT " +
                                core::knobNamesText(core::UniverseBox::textbook, " ", " ") +
                                ", inside its emulator's box: each knob moves linearly between the keys that name "
                                "it and holds the first or last such key's value outside them; a knob no key names "
                                "keeps the POINT's value. Each block plays that universe's loop, crossfaded from the "
                                "last over 120 frames",
                                optionColumn) +
           R"(  --picture V       what a picture shows: spectrum (the loop's, with its
                    caption, as a movie frame; default) or set (the fifteen
                    spectra, their peaks and the bins that sound)
  --size WxH        a movie's frames or a picture in pixels, both even, from
                    320x180 to 3840x2160 (default 1280x720; 1920x1080 for
                    slides); everything scales alike, other shapes than
                    16:9 are filled around the centred picture
)";
}

// What is printed instead of rendering.
std::string listingOptionsHelp()
{
    // Ends with an empty line that sets the exit status apart, so a new option section belongs
    // before this one.
    return R"(  --peaks           print the peak table of the spectra instead of rendering
                    (with --data, under the set's name and each model's label)
  --list            print the fifteen slots of the data set: file, format,
                    l range, unit and label
  --list-sets       print the names of the data sets shipped with Skyhum,
                    each with its title, one a line: the names --data takes
  --help            print this help and exit
  --version         print the version and exit

)";
}

// What the exit status says, and where the output appears.
std::string exitStatusHelp()
{
    // Nothing is spliced in here: a change to the statuses, or to when a file appears, has to be
    // made in this text by hand.
    return R"(Exit status: 0 on success, 2 for a bad command line or a data set given with
--data that cannot be played (one line names the file, the line and the
fault, or a bad cue file: CUES:LINE: what is wrong; or a movie or picture
OUTPUT that is not a regular file), 1 when the output cannot be written. A
regular file appears only when it is complete; a WAV OUTPUT may also be '-'
(standard output), a FIFO, a socket or a device, which get the file's bytes
as they are written. On a terminal, a render longer than a second shows its
progress on standard error.
)";
}

} // namespace

// Builds the text afresh on each call and returns it without printing, so the caller chooses the
// stream.
std::string helpText()
{
    // The sections are joined with nothing between them, so each must end its own last line. The
    // order matters too: usage ends with an empty line, the controls bring the heading, and the
    // four sections after them continue the same list.
    return usageHelp() + controlOptionsHelp() + outputOptionsHelp() + spectraOptionsHelp() + sweepOptionsHelp() +
           listingOptionsHelp() + exitStatusHelp();
}
} // namespace skyhum::render
