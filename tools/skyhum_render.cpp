// skyhum-render: writes the loop that Skyhum plays, or a sweep through the
// models or through one universe's parameters, to a WAV file, a movie of the
// spectrum in step with the sound, or a picture, with no display and no
// audio device. Exit status 0 on success, 2 for a command line it cannot
// accept, 1 when the file cannot be written.
#include "cue_file.h"
#include "loudness.h"
#include "peak_listing.h"
#include "played_loop.h"
#include "progress_line.h"
#include "render_options.h"
#include "sweep.h"
#include "spectrum_table.h"
#include "sweep_samples.h"
#include "universe_cues.h"
#include "universe_sweep.h"
#include "universe_sweep_samples.h"
#include "wav_output.h"
#if SKYHUM_MOVIES
#include "movie_writer.h"
#include "pictures.h"
#include "universe_sweep_figures.h"
#endif

#include "core/computed_set.h"
#include "core/shipped_weights.h"
#include "core/startup.h"
#include "core/universe_name.h"
#include "data/data_location.h"
#include "data/data_set.h"
#include "data/set_listing.h"
#include "data/printable_text.h"
#include "data/shipped_sets.h"
#include "engine/circular_resampler.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

using namespace skyhum::render;
namespace core = skyhum::core;
namespace data = skyhum::data;
namespace engine = skyhum::engine;

namespace
{
constexpr int exitFailure = 1;
// Larger than any text the tool prints (a spectrum table is about 70 kB).
constexpr std::size_t printedTextLimit = 1 << 20;
constexpr int exitUsage = 2;

void printError(const std::string& message)
{
    std::fprintf(stderr, "skyhum-render: %s\n", message.c_str());
}

// A set given with --data (a folder, or a shipped set by name) is read and
// checked whole before anything else is done; one that cannot be played is
// refused like a bad option (status 2), and what may be wrong with one that
// plays (a model far louder than the others) is said on stderr. A
// --universe set is computed (its text was checked with the options; the
// emulator's weights missing or damaged is a broken installation, status 1,
// like a missing CMB_Data). The
// default set must be complete, or the installation is broken (status 1);
// it is only looked at here and read by the caller when needed
// (readChosenSet), so that a render whose output cannot be opened says that
// alone, without the reader's notes. Returns the user's set, or nothing for
// the default set.
std::optional<data::DataSet> chooseDataSet(const RenderOptions& options, core::ShippedWeights& weights)
{
    if (options.universe)
    {
        core::UniverseEmulators emulators(weights);
        data::DataSet set = core::computeUniverse(options.universeText, emulators).set;
        for (const std::string& warning : set.warnings)
            printError("warning: " + warning);
        return set;
    }
    const std::filesystem::path& requested = options.dataFolder;
    if (!requested.empty())
    {
        try
        {
            data::dataSetFolder(requested.string());
        }
        catch (const data::DataSetError&)
        {
            throw UsageError("--data must be a folder holding conf1_min.dat .. conf5_max.dat or the name of a "
                             "shipped set (" + data::shippedSetNames() + "); '" +
                             data::printableText(requested.string()) + "' is neither");
        }
        try
        {
            data::DataSet set = core::readSetToPlay(requested);
            for (const std::string& warning : set.warnings)
                printError("warning: " + warning);
            return set;
        }
        catch (const data::DataSetError& fault)
        {
            throw UsageError(fault.what());
        }
    }

    if (!data::defaultDataFolderFound())
        throw std::runtime_error("cannot find the spectra: looked in " + data::describeDefaultDataFolderCandidates() +
                                 " (give the folder of the fifteen files with --data DIR)");
    const auto missing = data::firstUnreadableFile(data::defaultDataFolder());
    if (!missing.empty())
        throw std::runtime_error("cannot read the spectrum file '" + missing.string() +
                                 "' (give the folder of the fifteen files with --data DIR)");
    return std::nullopt;
}

// The emulated spectrum of one universe as a table, l = 2..3000.
std::string printedSpectrum(const RenderOptions& options, core::ShippedWeights& weights)
{
    const core::UniversePoint& point = options.universe->point;
    core::UniverseEmulators emulators(weights);
    const std::vector<double>& spectrum = point.box == core::UniverseBox::textbook
                                              ? emulators.textbook().spectrum(point.textbook)
                                              : emulators.lambdaCdm().spectrum(point.lambdaCdm);
    return spectrumTable(core::universeName(options.universeText), point, spectrum, skyhum::emulator::firstMultipole);
}

// The set to play: the user's, already read, or the default set read as the
// program reads it.
data::DataSet readChosenSet(std::optional<data::DataSet> chosen)
{
    return chosen ? std::move(*chosen) : core::readSetToPlay({});
}

// The fifteen slots of the set, as --list prints them. The default set is
// read here with the strict readers, which tell each file's format and
// multipole range; the program's lenient reader knows only the values.
void listDataSet(const RenderOptions& options, core::ShippedWeights& weights)
{
    std::optional<data::DataSet> set = chooseDataSet(options, weights);
    if (!set)
    {
        try
        {
            set = data::loadDataSet(data::defaultDataFolder());
        }
        catch (const data::DataSetError& fault)
        {
            throw std::runtime_error(fault.what());
        }
        set->isDefault = true;
    }
    for (const auto& line : data::listingLines(*set))
        std::printf("%s\n", line.c_str());
}

// The shipped sets, one a line: the name --data takes, then its title,
// names padded to the widest so that the titles line up.
void listShippedSets()
{
    const std::vector<data::ShippedSet> sets = data::shippedSets();
    std::size_t width = 0;
    for (const auto& set : sets)
        width = std::max(width, data::printedWidth(data::printableText(set.name)));
    for (const auto& set : sets)
    {
        const std::string name = data::printableText(set.name);
        if (set.title.empty())
            std::printf("%s\n", name.c_str());
        else
            std::printf("%s%s  %s\n", name.c_str(), std::string(width - data::printedWidth(name), ' ').c_str(),
                        data::printableText(set.title).c_str());
    }
}

bool isMovie(OutputKind kind)
{
    return kind == OutputKind::Mp4 || kind == OutputKind::Mkv;
}

bool isPicture(OutputKind kind)
{
    return kind == OutputKind::Png || kind == OutputKind::Svg;
}

bool silent(const std::vector<float>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

// A sweep's keys: the controls' (a set's configuration and position), or
// the knobs' of a --universe that is one point.
using SweepCues = std::variant<std::vector<CueKey>, std::vector<UniverseCueKey>>;

std::optional<SweepCues> readSweepCues(const RenderOptions& options)
{
    if (options.cues.empty())
        return std::nullopt;
    const std::string text = cueFileText(options.cues);
    const std::string name = options.cues.string();
    if (options.universe && options.universe->isPoint())
        return parseUniverseCues(text, name, options.universe->box());
    return parseCues(text, name);
}

// The sound a render writes, at the engine's rate, and what plays when.
struct Sound
{
    std::vector<float> samples; // one loop, or the whole sweep
    int repeats = 1;            // times the samples are written one after another
    std::variant<SweepSchedule, UniverseSweep> plan;

    const SweepClock& clock() const
    {
        return std::visit([](const auto& plan) -> const SweepClock& { return plan.clock(); }, plan);
    }
};

Sound renderSound(const RenderOptions& options, const std::optional<SweepCues>& sweep, RenderEngine& renderEngine,
                  core::ShippedWeights& weights)
{
    // Asked for a loudness, a silent sound is refused in its own words.
    const auto warnIfSilent = [&options](const std::vector<float>& samples, const char* what) {
        if (!options.loudness && silent(samples))
            printError(std::string("warning: the ") + what +
                       " is silent (no peak of these spectra sounds in this band, or the gain is 0)");
    };
    if (sweep && std::holds_alternative<std::vector<UniverseCueKey>>(*sweep))
    {
        UniverseSweep universe(std::get<std::vector<UniverseCueKey>>(*sweep), options.universe->point, options.gain);
        const std::unique_ptr<core::UniverseVoice> voice = core::voiceOf(options.universe->box(), weights);
        std::vector<float> samples = renderUniverseSweep(*voice, synthesisOf(options), universe);
        warnIfSilent(samples, "sweep");
        return {std::move(samples), 1, std::move(universe)};
    }
    if (sweep)
    {
        SweepSchedule schedule(std::get<std::vector<CueKey>>(*sweep), options.gain);
        std::vector<float> samples = renderSweep(renderEngine, schedule);
        warnIfSilent(samples, "sweep");
        return {std::move(samples), 1, std::move(schedule)};
    }
    std::vector<float> loop = renderEngine.loop(options.gain);
    warnIfSilent(loop, "loop");
    const BlockSettings held{options.configuration, options.position, options.gain};
    return {std::move(loop), options.loops,
            SweepSchedule::fixed(held, static_cast<long>(options.loops) * engine::loopLength)};
}

// A sweep is one stream through the converter; a loop is resampled as a
// circle and then repeated.
std::vector<float> atRate(const Sound& sound, bool sweep, int rate, const std::function<void(double)>& progress)
{
    if (rate == engine::sampleRate)
        return sound.samples;
    if (sweep)
        return engine::resampleStream(sound.samples, engine::sampleRate, rate, progress);
    return engine::resampleLoop(sound.samples, engine::sampleRate, rate);
}

#if SKYHUM_MOVIES
// Share of a movie's progress that the resampling of its sound takes; the
// pictures take the rest.
constexpr double movieSoundShare = 0.2;

void writeMovieOf(OutputTarget& file, const RenderOptions& options, const data::DataSet& set, RenderEngine& renderEngine,
                  const Sound& sound, bool sweep, ProgressLine& progress, core::ShippedWeights& weights)
{
    std::vector<float> samples =
        atRate(sound, sweep, movieRate, [&](double done) { progress.update(movieSoundShare * done); });
    if (sound.repeats > 1)
    {
        const std::vector<float> one = samples;
        for (int r = 1; r < sound.repeats; r++)
            samples.insert(samples.end(), one.begin(), one.end());
    }
    if (options.loudness)
        scaleToLoudness(samples, 1, movieRate, *options.loudness);

    FrameCanvas canvas;
    const SweepClock& clock = sound.clock();
    MoviePictures pictures;
    pictures.width = options.width;
    pictures.height = options.height;
    // Frame n shows time n / 30: as many frames as start before the end.
    const long framesNeeded = static_cast<long>(movieFramesPerSecond) * clock.frames();
    pictures.count = (framesNeeded + engine::sampleRate - 1) / engine::sampleRate;
    pictures.keyOf = [&](long n) { return clock.blockOfVideoFrame(n, movieFramesPerSecond); };
    std::optional<UniverseSweepFigures> universeFigures;
    if (const auto* universe = std::get_if<UniverseSweep>(&sound.plan))
        universeFigures.emplace(*universe, options, core::voiceOf(options.universe->box(), weights));
    const auto blendFigure = [&](long block) {
        const BlockSettings settings = std::get<SweepSchedule>(sound.plan).block(block);
        renderEngine.blend(settings.configuration, settings.position);
        return spectrumFigure(renderEngine, captionOf(set, options, settings.configuration, settings.position), options);
    };
    pictures.draw = [&](long block) {
        FramePixels pixels;
        pixels.bgra = canvas.draw(universeFigures ? universeFigures->of(block) : blendFigure(block), pixels.stride);
        return pixels;
    };
    writeMovie(file, options.kind == OutputKind::Mp4 ? MovieContainer::Mp4 : MovieContainer::Matroska, samples,
               pictures, [&](double done) { progress.update(movieSoundShare + (1.0 - movieSoundShare) * done); });
}
#endif

void render(const RenderOptions& options, core::ShippedWeights& weights)
{
    const bool movie = isMovie(options.kind);
    const bool picture = isPicture(options.kind);
#if !SKYHUM_MOVIES
    if (movie || picture)
        throw UsageError("this skyhum-render was built without movies and pictures (it needs FFmpeg's libraries "
                         "and JUCE's graphics module): write a .wav file");
#else
    if (movie)
        requireMovieEncoders(options.kind == OutputKind::Mp4 ? MovieContainer::Mp4 : MovieContainer::Matroska);
#endif
    // A bad cue file is refused like a bad option, before anything is written.
    const std::optional<SweepCues> cues = readSweepCues(options);

    std::optional<data::DataSet> chosen = chooseDataSet(options, weights);
    removeTemporaryOnInterrupt();
    OutputTarget file(options.output.string(), movie || picture ? Destination::RegularFile : Destination::Anything);

    const data::DataSet set = readChosenSet(std::move(chosen));
    RenderEngine renderEngine(options, set);
    ProgressLine progress(STDERR_FILENO);
#if SKYHUM_MOVIES
    if (picture)
    {
        writePicture(file,
                     options.picture == PictureView::Set
                         ? setFigureOf(set, renderEngine, options)
                         : spectrumFigure(renderEngine, captionOf(set, options, options.configuration, options.position),
                                          options),
                     options.kind);
        file.commit();
        return;
    }
#endif

    const Sound sound = renderSound(options, cues, renderEngine, weights);
#if SKYHUM_MOVIES
    if (movie)
    {
        writeMovieOf(file, options, set, renderEngine, sound, cues.has_value(), progress, weights);
        file.commit();
        progress.finish();
        return;
    }
#endif
    std::vector<float> samples = atRate(sound, cues.has_value(), options.rate,
                                        [&](double done) { progress.update(done); });
    if (options.loudness)
        scaleToLoudness(samples, sound.repeats, options.rate, *options.loudness);
    writeStereoWav(file, samples, sound.repeats, options.rate, options.format);
    file.commit();
    progress.finish();
}

// Descriptors 0, 1 and 2 that the caller left closed are opened on
// /dev/null, so that no file the tool opens takes their place (and receives
// what is meant for standard output). Returns whether stdout was open.
bool openStandardDescriptors()
{
    bool stdoutOpen = true;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++)
    {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (fd == STDOUT_FILENO)
            stdoutOpen = false;
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd)
        {
            dup2(null, fd);
            close(null);
        }
    }
    return stdoutOpen;
}

// What a command that prints (--help, --version, --peaks) returns: a text
// that did not reach standard output is a failure.
int finishPrinting(bool stdoutOpen)
{
    errno = 0;
    if (!stdoutOpen)
        errno = EBADF;
    else if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return 0;
    printError(errno != 0 ? std::string("write error: ") + std::strerror(errno) : std::string("write error"));
    return exitFailure;
}
} // namespace

int main(int argc, char* argv[])
{
#if SKYHUM_MOVIES
    const PictureResources pictureResources;
#endif
    const bool stdoutOpen = openStandardDescriptors();
    // Printed texts wait in a buffer larger than any of them, so that the one
    // write that fails is the final flush, which reports the reason. The
    // buffer is ours: given none, the C library takes a block's size (4 KiB)
    // whatever size is asked, and a longer text is written half way through.
    static char stdoutBuffer[printedTextLimit];
    std::setvbuf(stdout, stdoutBuffer, _IOFBF, sizeof stdoutBuffer);
    // Read the first time a universe is computed, and then shared by the
    // set, the sweep and the pictures.
    core::ShippedWeights weights;
    try
    {
        const ParsedCommandLine command = parseCommandLine(argc, argv);
        if (command.command == Command::Help)
        {
            std::fputs(helpText().c_str(), stdout);
            return finishPrinting(stdoutOpen);
        }
        if (command.command == Command::Version)
        {
            std::printf("skyhum-render %s\n", SKYHUM_VERSION);
            return finishPrinting(stdoutOpen);
        }
        if (command.command == Command::PrintPeaks)
        {
            std::fputs(peakTable(readChosenSet(chooseDataSet(command.options, weights))).c_str(), stdout);
            return finishPrinting(stdoutOpen);
        }
        if (command.command == Command::PrintSpectrum)
        {
            std::fputs(printedSpectrum(command.options, weights).c_str(), stdout);
            return finishPrinting(stdoutOpen);
        }
        if (command.command == Command::ListShippedSets)
        {
            listShippedSets();
            return finishPrinting(stdoutOpen);
        }
        if (command.command == Command::ListDataSet)
        {
            listDataSet(command.options, weights);
            return finishPrinting(stdoutOpen);
        }
        if (!stdoutOpen && command.options.output == "-")
            throw OutputError("cannot write standard output: " + std::string(std::strerror(EBADF)));
        render(command.options, weights);
        return 0;
    }
    catch (const UsageError& error)
    {
        printError(error.what());
        return exitUsage;
    }
    catch (const OutputNotAFile& error)
    {
        printError(error.what());
        return exitUsage;
    }
    catch (const std::exception& error)
    {
        printError(error.what());
        return exitFailure;
    }
}
