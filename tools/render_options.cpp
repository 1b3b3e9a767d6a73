// Parsing skyhum-render's options with getopt_long, and checking each value
// against the range of the control it stands for.
#include "render_options.h"

#include "core/controls.h"
#include "core/help_words.h"
#include "data/printable_text.h"
#include "engine/dimensions.h"
#include "loudness.h"
#include "whole_number.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace skyhum::render
{
namespace
{
// One number per long option. getopt_long returns it, the set of given options stores it, and
// optionTable ties it to a name. OptConfig has to stay the lowest, because parseCommandLine tells
// a known long option from a character by comparing with it.
enum OptionId
{
    OptConfig = 256, // above every character getopt_long can return
    OptPosition,
    OptBand,
    OptPeakWidth,
    OptGain,
    OptLoops,
    OptRate,
    OptFormat,
    OptData,
    OptUniverse,
    OptSweep,
    OptPicture,
    OptSize,
    OptLoudness,
    OptPeaks,
    OptPrintSpectrum,
    OptList,
    OptListSets,
    OptHelp,
    OptVersion,
};

using core::Control;
using core::rowOf;

// What the parser knows of one option: how getopt_long reads it, and how an error message
// describes its value.
struct OptionEntry
{
    const char* name;
    int hasArgument;
    int id;
    const char* allowed; // what the value must be, for the error messages; empty: its control's range
};

// The rates a sound file may have: the engine's own, or one of the two
// common ones the resampler makes.
const std::string rateAllowed = std::to_string(engine::sampleRate) + ", 44100 or 48000";

// Every OptionId needs a row, or entryOf throws. The first five take their names from the control
// table, so that rowFor can find the same rows again by name. rateAllowed must be defined above
// this table: objects in one file are initialised in order, and the row keeps a pointer into that
// string. The flags leave the last field empty, since they take no value that could be refused.
const OptionEntry optionTable[] = {
    {rowOf(Control::Configuration).renderOption, required_argument, OptConfig, ""},
    {rowOf(Control::Position).renderOption, required_argument, OptPosition, ""},
    {rowOf(Control::Band).renderOption, required_argument, OptBand, ""},
    {rowOf(Control::PeakWidth).renderOption, required_argument, OptPeakWidth, ""},
    {rowOf(Control::Master).renderOption, required_argument, OptGain, ""},
    {"loops", required_argument, OptLoops, "a whole number from 1 to 1000"},
    {"rate", required_argument, OptRate, rateAllowed.c_str()},
    {"format", required_argument, OptFormat, "float or pcm16"},
    {"data", required_argument, OptData, "a folder holding conf1_min.dat .. conf5_max.dat, or a shipped set's name"},
    {"universe", required_argument, OptUniverse, "NAME=VALUE fields, with x=NAME:FROM:TO and y=NAME:FROM:TO for a set"},
    {"sweep", required_argument, OptSweep, "a cue file"},
    {"picture", required_argument, OptPicture, "spectrum or set"},
    {"size", required_argument, OptSize, "WIDTHxHEIGHT in pixels, both even, from 320x180 to 3840x2160"},
    {"loudness", required_argument, OptLoudness, "a loudness in LUFS from -60 to -5"},
    {"peaks", no_argument, OptPeaks, ""},
    {"print-spectrum", no_argument, OptPrintSpectrum, ""},
    {"list", no_argument, OptList, ""},
    {"list-sets", no_argument, OptListSets, ""},
    {"help", no_argument, OptHelp, ""},
    {"version", no_argument, OptVersion, ""},
};

// Turns the table into the array getopt_long reads. The null flag pointer makes it return the id
// instead of storing it somewhere. The names are not copied, which holds because the table lasts
// as long as the program.
std::vector<option> longOptions()
{
    std::vector<option> options;
    for (const OptionEntry& entry : optionTable)
        options.push_back({entry.name, entry.hasArgument, nullptr, entry.id});
    // getopt_long is given no length and stops at a row of zeros; without this one it would read
    // past the end.
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

// Finds the row by a plain search and returns a reference into the table, so it stays valid.
const OptionEntry& entryOf(int id)
{
    for (const OptionEntry& entry : optionTable)
        if (entry.id == id)
            return entry;
    // Reached only when an id has no row, which is a mistake in this file and not in the command
    // line; hence logic_error and not UsageError.
    throw std::logic_error("an option without a description");
}

std::string optionName(int id)
{
    return std::string("--") + entryOf(id).name;
}

// The control an option sets, if it sets one.
const core::ControlRow* rowFor(int id)
{
    return core::rowWithRenderOption(entryOf(id).name);
}

// The control's row is asked first, so the empty text of the five control options is not what a
// message shows. An option without a control, such as --loops, falls back to its own words.
std::string allowedFor(int id)
{
    if (const auto* row = rowFor(id))
        return core::allowedText(*row);
    return entryOf(id).allowed;
}

// Words every refused value alike: "--loops 0" gives "--loops must be a whole number from 1 to
// 1000 (got '0')". As it never returns, parsers may end on it without a return value.
[[noreturn]] void reject(int id, std::string_view given)
{
    throw UsageError(optionName(id) + " must be " + allowedFor(id) + " (got '" + std::string(given) + "')");
}

// The limits are doubles so that a control row's bounds can be passed in; an int converts to
// double exactly, so the comparison loses nothing. Both limits are allowed values.
int parseInteger(int id, std::string_view text, double low, double high)
{
    int value = 0;
    if (!parseWhole(text, value) || value < low || value > high)
        reject(id, text);
    return value;
}

// A control's value, inside its range; taken as given.
double parseReal(int id, std::string_view text)
{
    // The row is used without a null test, so call this only with the id of an option that sets a
    // control.
    const core::ControlRow& row = *rowFor(id);
    double value = 0.0;
    // The test for a finite value is needed beside the range: NaN compares false with both bounds
    // and would pass them.
    if (!parseWhole(text, value) || !std::isfinite(value) || value < row.minimum || value > row.maximum)
        reject(id, text);
    return value;
}

// Takes LO:HI, split at the first colon. Equal ends are allowed and keep a single multipole;
// "300:200" is refused because the ends are reversed.
void parseBand(std::string_view text, RenderOptions& options)
{
    const core::ControlRow& band = rowOf(Control::Band);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        reject(OptBand, text);
    int low = 0, high = 0;
    // Testing low against the minimum, high against the maximum and low against high confines both
    // ends. The options are written only after all of it has passed, so a refused band changes
    // neither of them.
    if (!parseWhole(text.substr(0, colon), low) || !parseWhole(text.substr(colon + 1), high) ||
        low < band.minimum || high > band.maximum || low > high)
        reject(OptBand, text);
    options.bandLow = low;
    options.bandHigh = high;
}

// Splits at the first small 'x': "1280x720" gives 1280 and 720, while "1280X720" is refused.
// Whether the output has a size at all is checked later, once its kind is known.
void parseSize(std::string_view text, RenderOptions& options)
{
    const size_t cross = text.find('x');
    if (cross == std::string_view::npos)
        reject(OptSize, text);
    int width = 0, height = 0;
    // Each side has its own limits and must be even, so 1281x720 is refused though it lies in
    // range. The shape is free: no ratio is tested.
    if (!parseWhole(text.substr(0, cross), width) || !parseWhole(text.substr(cross + 1), height) ||
        width < smallestFrameWidth || width > largestFrameWidth || height < smallestFrameHeight ||
        height > largestFrameHeight || width % 2 != 0 || height % 2 != 0)
        reject(OptSize, text);
    options.width = width;
    options.height = height;
}

// Accepts three exact rates, so 22050 is refused though it is a whole number. That a movie takes
// just one of them is left to checkCombinations, as OUTPUT is not known yet.
int parseRate(std::string_view value)
{
    int rate = 0;
    if (!parseWhole(value, rate) || (rate != engine::sampleRate && rate != 44100 && rate != 48000))
        reject(OptRate, value);
    return rate;
}

double parseLoudness(std::string_view value)
{
    double loudness = 0.0;
    // As in parseReal, NaN would slip through the two range tests. The limits are constants, while
    // the message's -60 and -5 are typed in optionTable: change them together.
    if (!parseWhole(value, loudness) || !std::isfinite(loudness) || loudness < quietestLoudness ||
        loudness > loudestLoudness)
        reject(OptLoudness, value);
    return loudness;
}

// The words must match exactly, so "Float" is refused.
SampleFormat parseFormat(std::string_view value)
{
    if (value == "float")
        return SampleFormat::Float;
    if (value == "pcm16")
        return SampleFormat::Pcm16;
    reject(OptFormat, value);
}

PictureView parsePicture(std::string_view value)
{
    if (value == "spectrum")
        return PictureView::Spectrum;
    if (value == "set")
        return PictureView::Set;
    reject(OptPicture, value);
}

// Refuses just an empty value, as "--sweep=" would give; whether the path exists is not looked at
// here.
std::filesystem::path parsePath(int id, std::string_view value)
{
    if (value.empty())
        reject(id, value);
    return std::filesystem::path(value);
}

// Turns the emulator's own error into a UsageError, so a bad universe reaches the caller as the
// same type as any other bad option.
void parseUniverseOption(std::string_view value, RenderOptions& options)
{
    try
    {
        options.universe = core::parseUniverse(value);
    }
    catch (const core::UniverseError& error)
    {
        throw UsageError("--universe: " + data::printableText(error.what()));
    }
    // Kept only once the parse has succeeded, and as a copy, since value is just a view of the
    // argument.
    options.universeText = std::string(value);
}

// The options that set a control, each from its row of the table.
void applyControlOption(int id, std::string_view value, RenderOptions& options)
{
    switch (id)
    {
    case OptConfig:
        options.configuration =
            parseInteger(id, value, rowOf(Control::Configuration).minimum, rowOf(Control::Configuration).maximum);
        break;
    case OptPosition:
        // The range is tested before the rounding, so a position a little past the end is refused
        // and not rounded back into range.
        options.position = snapPosition(parseReal(id, value));
        break;
    case OptBand:
        parseBand(value, options);
        break;
    case OptPeakWidth:
        options.peakWidth = parseReal(id, value);
        break;
    case OptGain:
        // The program keeps its gain as a 32-bit float.
        options.gain = static_cast<float>(parseReal(id, value));
        break;
    // Flags such as --peaks arrive here as well. They set no value; that they were given is
    // recorded in parseCommandLine.
    default:
        break;
    }
}

// Stores one option's value as it is met. An option given twice keeps the last value: "--loops 2
// --loops 5" plays 5. Each value is checked on its own here, and how options go together is left
// until all have been read.
void applyOption(int id, std::string_view value, RenderOptions& options)
{
    switch (id)
    {
    case OptLoops:
        options.loops = parseInteger(id, value, 1, 1000);
        break;
    case OptRate:
        options.rate = parseRate(value);
        break;
    case OptFormat:
        options.format = parseFormat(value);
        break;
    case OptData:
        options.dataFolder = parsePath(id, value);
        break;
    case OptUniverse:
        parseUniverseOption(value, options);
        break;
    case OptSweep:
        options.cues = parsePath(id, value);
        break;
    case OptPicture:
        options.picture = parsePicture(value);
        break;
    case OptSize:
        parseSize(value, options);
        break;
    case OptLoudness:
        options.loudness = parseLoudness(value);
        break;
    default:
        // Whatever has no case above is either a control's option or a flag without a value.
        applyControlOption(id, value, options);
        break;
    }
}

// What OUTPUT's ending asks for. A name without one (standard output's '-',
// a FIFO, a device) gets the WAV bytes; an ending the tool does not write is
// refused rather than given a WAV file under a name that says otherwise.
OutputKind kindOfOutput(const std::filesystem::path& output)
{
    // The ending is kept as typed for the error message, while a lower-case copy is compared:
    // "film.MP4" is a movie, and "film.OGG" is refused as .OGG.
    const std::string written = output.extension().string();
    std::string extension = written;
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "-" and "/dev/stdout" have no extension and so get WAV. A name that ends in a bare dot has
    // the extension "." and is refused below.
    if (extension.empty() || extension == ".wav")
        return OutputKind::Wav;
    if (extension == ".mp4")
        return OutputKind::Mp4;
    if (extension == ".mkv")
        return OutputKind::Mkv;
    if (extension == ".png")
        return OutputKind::Png;
    if (extension == ".svg")
        return OutputKind::Svg;
    throw UsageError("OUTPUT '" + output.string() + "' ends in " + written +
                     ", which skyhum-render does not write: use .wav, .mp4, .mkv, .png or .svg");
}

// Together with isPicture it splits the kinds in three: a kind for which both are false is a sound
// file.
bool isMovie(OutputKind kind)
{
    return kind == OutputKind::Mp4 || kind == OutputKind::Mkv;
}

bool isPicture(OutputKind kind)
{
    return kind == OutputKind::Png || kind == OutputKind::Svg;
}

// Options that cannot go together, or with the kind of output asked for.
void checkCombinations(const std::set<int>& given, const RenderOptions& options)
{
    // These checks run after the whole command line is read, since options may come in any order.
    // Most ask whether an option was given, not what it holds: a value typed equal to the default
    // would otherwise look like one not typed.
    if (options.universe && options.universe->isPoint())
        for (const int other : {OptConfig, OptPosition})
            if (given.count(other) != 0)
                throw UsageError(core::notWithOnePointWords(optionName(other)));
    // Goes by the value, because --picture spectrum is fine with a single universe.
    if (options.universe && options.universe->isPoint() && options.picture == PictureView::Set)
        throw UsageError("--picture set shows a set's fifteen models, and a --universe that is one point has one "
                         "(use --picture spectrum)");
    if (given.count(OptLoudness) != 0 && given.count(OptGain) != 0)
        throw UsageError("--gain cannot go with --loudness: the loudness sets the level of the whole file");
    // The first option in this list that was given is the one the message names.
    if (given.count(OptSweep) != 0)
        for (const int other : {OptConfig, OptPosition, OptLoops})
            if (given.count(other) != 0)
                throw UsageError(optionName(other) + " cannot go with --sweep: the cues set the configuration and "
                                 "position, and the last key the length");
    if (isMovie(options.kind))
    {
        if (given.count(OptFormat) != 0)
            throw UsageError("--format is for WAV files: a movie's sound is AAC in .mp4 and 24-bit FLAC in .mkv");
        // Naming the movie's own rate is allowed. The test for given matters: without it, the
        // default rate of a command line that names none could be refused.
        if (given.count(OptRate) != 0 && options.rate != movieRate)
            throw UsageError("a movie's sound is " + std::to_string(movieRate) + " frames per second (got --rate " +
                             std::to_string(options.rate) + ")");
    }
    if (isPicture(options.kind))
    {
        // Options that alter what is drawn, such as --band, --peak-width and --size, are not in
        // this list and stay allowed.
        for (const int other : {OptRate, OptFormat, OptLoops, OptSweep, OptLoudness})
            if (given.count(other) != 0)
                throw UsageError(optionName(other) + " makes no difference to a picture, which shows one setting");
    }
    else if (given.count(OptPicture) != 0)
        throw UsageError("--picture chooses what a .png or .svg OUTPUT shows (got '" + options.output.string() + "')");
    if (given.count(OptSize) != 0 && !isMovie(options.kind) && !isPicture(options.kind))
        throw UsageError("--size is the size of a movie's frames or a picture: a sound file has none (got '" +
                         options.output.string() + "')");
}
// The commands that print instead of rendering, in the order in which one
// wins over another; each takes only its own option and those it allows,
// and writes no file.
struct Listing
{
    int option;
    Command command;
    std::set<int> allowed;  // the other options it takes
    const char* only;       // "... (got --OPTION)" when another is given
    const char* what;       // "... and writes no file (got 'OUTPUT')"
};

// The order decides whose message is shown when two are given. For "--peaks --list" the search
// meets --list first, and checkListing then refuses --peaks as an option --list does not take.
const Listing listings[] = {
    {OptPrintSpectrum, Command::PrintSpectrum, {OptUniverse},
     "prints the spectrum of a --universe and takes no other option", "prints the spectrum"},
    {OptListSets, Command::ListShippedSets, {}, "lists the shipped sets only and takes no other option",
     "lists the shipped sets"},
    // --peaks and --list read the set --data or --universe gives.
    {OptList, Command::ListDataSet, {OptData, OptUniverse},
     "lists the data set only and takes no option but --data or --universe", "lists the data set"},
    {OptPeaks, Command::PrintPeaks, {OptData, OptUniverse},
     "prints the peak table only and takes no option but --data or --universe", "prints the peak table"},
};

// Refuses what does not belong with a listing, and returns quietly when all is in order.
void checkListing(const Listing& listing, const std::set<int>& given, const RenderOptions& options,
                  const std::vector<std::string_view>& operands)
{
    // The set is sorted by id, so the option named is the first in OptionId's order and not the
    // first typed: "--list --rate 48000 --loops 2" reports --loops.
    for (const int other : given)
        if (other != listing.option && listing.allowed.count(other) == 0)
            throw UsageError(optionName(listing.option) + " " + listing.only + " (got " + optionName(other) + ")");
    // The null test must come first, as isPoint is asked of a universe that may not have been
    // given.
    if (listing.command == Command::PrintSpectrum && (!options.universe || !options.universe->isPoint()))
        throw UsageError("--print-spectrum needs a --universe that is one point (no x= or y= axis)");
    if (!operands.empty())
        throw UsageError(optionName(listing.option) + " " + listing.what + " and writes no file (got '" +
                         std::string(operands.front()) + "')");
}
} // namespace

// Works in three steps: read every option, settle a listing if one was asked for, and otherwise
// check OUTPUT and how the options combine. Any fault ends it with a UsageError, so a returned
// result has passed the checks for its command.
ParsedCommandLine parseCommandLine(int argc, char* argv[])
{
    ParsedCommandLine parsed;
    // Which options were typed, each once however often it was repeated; the values alone could
    // not tell a default from a choice.
    std::set<int> given;

    // getopt_long keeps its position in globals; start from the beginning,
    // and let us word the errors ourselves (the leading ':' reports a missing
    // value apart from an unknown option).
    optind = 0;
    opterr = 0;
    const std::vector<option> options = longOptions();
    int id = 0;
    while ((id = getopt_long(argc, argv, ":", options.data(), nullptr)) != -1)
    {
        // optopt holds the id of the option whose value is missing, so the message can say what it
        // takes.
        if (id == ':')
            throw UsageError(optionName(optopt) + " needs a value: it must be " + allowedFor(optopt));
        // An option that is known but was handed a value it does not take, such as "--list=3",
        // comes back as '?' with its id in optopt. For an unknown option optopt is 0 or a
        // character, below OptConfig.
        if (id == '?' && optopt >= OptConfig)
            throw UsageError(optionName(optopt) + " takes no value (see --help)");
        if (id == '?')
            throw UsageError("unknown or ambiguous option '" + std::string(argv[optind - 1]) + "' (see --help)");
        // Returns at once, so what follows --help is not read; a bad value before it is still
        // reported. --version works the same way.
        if (id == OptHelp)
            return {Command::Help, {}};
        if (id == OptVersion)
            return {Command::Version, {}};
        given.insert(id);
        // optarg is null for a flag, and a string_view must not be made from a null pointer.
        applyOption(id, optarg != nullptr ? optarg : "", parsed.options);
    }

    // Only valid after the loop: getopt_long moves the operands behind the options as it goes, and
    // optind then marks the first of them.
    const std::vector<std::string_view> operands(argv + optind, argv + argc);
    // Has to stand before the listings, because --list and --peaks allow both options and would
    // let the pair through.
    if (given.count(OptData) != 0 && given.count(OptUniverse) != 0)
        throw UsageError("--data and --universe each give the spectra to play: give one of them");
    for (const Listing& listing : listings)
        if (given.count(listing.option) != 0)
        {
            checkListing(listing, given, parsed.options, operands);
            // A listing leaves here with output and kind untouched, and without checkCombinations.
            return {listing.command, std::move(parsed.options)};
        }
    if (operands.empty())
        throw UsageError("no output file given (usage: skyhum-render [options] OUTPUT.wav)");
    if (operands.size() > 1)
        throw UsageError("one output file expected, got '" + std::string(operands[0]) + "' and '" +
                         std::string(operands[1]) + "'");
    if (operands.front().empty())
        throw UsageError("the output file name is empty");
    parsed.options.output = std::filesystem::path(operands.front());
    // The kind must be set before the combinations are checked, because most of those rules depend
    // on it.
    parsed.options.kind = kindOfOutput(parsed.options.output);
    checkCombinations(given, parsed.options);
    return parsed;
}

} // namespace skyhum::render
