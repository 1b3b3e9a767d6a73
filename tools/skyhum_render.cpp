// skyhum-render: writes the loop that Skyhum plays to a WAV file, with no
// display and no audio device. Exit status 0 on success, 2 for a command
// line it cannot accept, 1 when the file cannot be written.
#include "circular_resampler.h"
#include "played_loop.h"
#include "render_options.h"
#include "data_folder.h"
#include "wav_output.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

using namespace skyhum::render;

namespace
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

void printError(const std::string& message)
{
    std::fprintf(stderr, "skyhum-render: %s\n", message.c_str());
}

void render(const RenderOptions& options)
{
    const auto spectra = checkedSpectrumFolder(options.dataFolder);
    PendingFile file(options.output);

    std::vector<float> loop = renderPlayedLoop(options, spectra);
    if (std::all_of(loop.begin(), loop.end(), [](float s) { return s == 0.0f; }))
        printError("warning: the loop is silent (no peak of these spectra sounds in this band, or the gain is 0)");
    if (options.rate != 5996)
        loop = resampleLoop(loop, 5996, options.rate);

    writeStereoWav(file, loop, options.loops, options.rate, options.format);
    file.commit();
}
} // namespace

int main(int argc, char* argv[])
{
    try
    {
        const ParsedCommandLine command = parseCommandLine(argc, argv);
        if (command.command == Command::Help)
        {
            std::fputs(helpText().c_str(), stdout);
            return 0;
        }
        if (command.command == Command::Version)
        {
            std::printf("skyhum-render %s\n", SKYHUM_VERSION);
            return 0;
        }
        if (command.command == Command::PrintPeaks)
        {
            printPeakTable(checkedSpectrumFolder(command.options.dataFolder));
            return 0;
        }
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
