// Starts one data set's engine as the program does, alone in this process,
// and writes what it plays to standard output as raw doubles: the fifteen
// loops, model by model, then the played loop. The two-engine test compares
// engines sharing a process with this.
//
//   engine_loops FOLDER [CONFIGURATION POSITION BAND_LOW BAND_HIGH FACTOR]...
//
// FOLDER "-" is the shipped set, found where the program finds it; each
// group of five numbers is one core::applyControls after core::startEngine.
#include "core/engine_catch_up.h"
#include "core/startup.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace
{
bool write(const double* values, size_t count)
{
    return std::fwrite(values, sizeof(double), count, stdout) == count;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (argc - 2) % 5 != 0)
    {
        std::fprintf(stderr, "usage: engine_loops FOLDER [CONFIGURATION POSITION BAND_LOW BAND_HIGH FACTOR]...\n");
        return 2;
    }
    using namespace skyhum;
    try
    {
        const std::string folder = argv[1];
        const data::DataSet set = core::readSetToPlay(folder == "-" ? std::filesystem::path() : std::filesystem::path(folder));
        engine::PlayedLoop played;
        engine::Engine engine = core::startEngine(set, played, nullptr);
        for (int i = 2; i < argc; i += 5)
        {
            core::ControlState controls;
            controls.configuration = std::atoi(argv[i]);
            controls.position = std::strtof(argv[i + 1], nullptr);
            controls.synthesis.bandLow = std::atoi(argv[i + 2]);
            controls.synthesis.bandHigh = std::atoi(argv[i + 3]);
            controls.synthesis.peakWidthFactor = std::strtod(argv[i + 4], nullptr);
            core::applyControls(engine, controls, played);
        }

        bool written = true;
        for (int m = 0; m < engine::modelCount; m++)
            written = written && write(engine.loop(m), engine::loopLength);
        for (const auto& sample : played.samples)
        {
            const double value = sample.load();
            written = written && write(&value, 1);
        }
        if (!written || std::fflush(stdout) != 0)
        {
            std::fprintf(stderr, "engine_loops: cannot write the loops\n");
            return 1;
        }
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "engine_loops: %s\n", error.what());
        return 1;
    }
    return 0;
}
