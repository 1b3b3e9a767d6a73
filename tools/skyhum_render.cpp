// skyhum-render: writes the loop that Skyhum plays to a WAV file, with no
// display and no audio device. Exit status 0 on success, 2 for a command
// line it cannot accept, 1 when the file cannot be written.
#include "circular_resampler.h"
#include "played_loop.h"
#include "render_options.h"
#include "wav_output.h"

#include "data/data_location.h"
#include "data/data_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

using namespace skyhum::render;
namespace data = skyhum::data;

namespace
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

void printError(const std::string& message)
{
    std::fprintf(stderr, "skyhum-render: %s\n", message.c_str());
}

// A user's set given with --data is read and checked whole before the engine
// starts; one that cannot be played is refused like a bad option (status 2).
// The default set must be complete, or the installation is broken (status 1).
std::filesystem::path chooseDataSet(const std::filesystem::path& requested)
{
    if (!requested.empty())
    {
        std::error_code error;
        if (!std::filesystem::is_directory(requested, error))
            throw UsageError("--data must be a folder holding conf1_min.dat .. conf5_max.dat (got '" +
                             requested.string() + "', which is not a folder)");
        try
        {
            data::useDataSet(data::loadDataSet(requested));
        }
        catch (const data::DataSetError& fault)
        {
            throw UsageError(fault.what());
        }
        return requested;
    }

    if (!data::defaultDataFolderFound())
        throw std::runtime_error("cannot find the spectra: looked in " + data::describeDefaultDataFolderCandidates() +
                                 " (give the folder of the fifteen files with --data DIR)");
    const auto folder = data::defaultDataFolder();
    const auto missing = data::firstUnreadableFile(folder);
    if (!missing.empty())
        throw std::runtime_error("cannot read the spectrum file '" + missing.string() +
                                 "' (give the folder of the fifteen files with --data DIR)");
    return folder;
}

// The fifteen slots of the set, as --list prints them.
void listDataSet(const std::filesystem::path& requested)
{
    const auto folder = chooseDataSet(requested);
    data::DataSet set;
    if (const auto* chosen = data::userDataSet())
        set = *chosen;
    else
    {
        try
        {
            set = data::loadDataSet(folder);
        }
        catch (const data::DataSetError& fault)
        {
            throw std::runtime_error(fault.what());
        }
        set.isDefault = true;
    }
    for (const auto& line : data::listingLines(set))
        std::printf("%s\n", line.c_str());
}

void render(const RenderOptions& options)
{
    const auto spectra = chooseDataSet(options.dataFolder);
    removeTemporaryOnInterrupt();
    OutputTarget file(options.output.string());

    std::vector<float> loop = renderPlayedLoop(options, spectra);
    if (std::all_of(loop.begin(), loop.end(), [](float s) { return s == 0.0f; }))
        printError("warning: the loop is silent (no peak of these spectra sounds in this band, or the gain is 0)");
    if (options.rate != 5996)
        loop = resampleLoop(loop, 5996, options.rate);

    writeStereoWav(file, loop, options.loops, options.rate, options.format);
    file.commit();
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
    const bool stdoutOpen = openStandardDescriptors();
    // Printed texts wait in a buffer larger than any of them, so that the one
    // write that fails is the final flush, which reports the reason.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 20);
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
            std::fputs(peakTable(chooseDataSet(command.options.dataFolder)).c_str(), stdout);
            return finishPrinting(stdoutOpen);
        }
        if (command.command == Command::ListDataSet)
        {
            listDataSet(command.options.dataFolder);
            return finishPrinting(stdoutOpen);
        }
        if (!stdoutOpen && command.options.output == "-")
            throw OutputError("cannot write standard output: " + std::string(std::strerror(EBADF)));
        render(command.options);
        return 0;
    }
    catch (const UsageError& error)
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
