// The trainer and the library agree: training again from the repository's
// copy of the data gives the shipped weights back (the same held-out
// models, and spectra that agree to within 1e-9 relative everywhere; on
// this machine the file comes back byte for byte, another BLAS may round
// the fit's last bits differently), and both compute the same acoustic
// scale, bit for bit, since the axis every spectrum is put on hangs on it.
#include "class_models.h"
#include "core/shipped_weights.h"

#include "emulator/acoustic_scale.h"
#include "emulator/emulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace skyhum::emulator::testing
{
namespace
{
constexpr double retrainTolerance = 1e-9;

std::string quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

// What a shell command prints on stdout; fails the test when it fails.
std::string outputOf(const std::string& command)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        output.append(buffer, count);
    return output;
}

TEST(EmulatorTraining, TrainingAgainGivesTheShippedWeights)
{
    // A folder of the build tree's, written over at each run.
    const std::filesystem::path folder = SKYHUM_EMULATOR_RETRAINED_DIR;
    std::filesystem::create_directories(folder);
    const auto weightsFile = folder / "tt_weights.bin";
    const auto heldOutFile = folder / "held_out.txt";
    const std::string command = "OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 /usr/bin/python3 "
                                + quoted(SKYHUM_EMULATOR_TRAINING_DIR "/train.py") + " --weights "
                                + quoted(weightsFile) + " --held-out " + quoted(heldOutFile) + " > "
                                + quoted(folder / "log.txt") + " 2>&1";
    if (std::system(command.c_str()) != 0)
    {
        std::ifstream log(folder / "log.txt");
        FAIL() << "the trainer failed:\n" << std::string(std::istreambuf_iterator<char>(log), {});
    }

    EXPECT_EQ(readHeldOutNames(heldOutFile), readHeldOutNames(SKYHUM_EMULATOR_TRAINING_DIR "/held_out.txt"));
    Emulator shipped(core::shippedWeights());
    Emulator retrained(Weights::fromFile(weightsFile));
    const auto models = heldOutModels(SKYHUM_EMULATOR_TRAINING_DIR "/class-lhs/corners",
                                      readHeldOutNames(heldOutFile));
    ASSERT_FALSE(models.empty());
    std::vector<Parameters> points{Parameters{}};
    for (const auto& model : models)
        points.push_back(model.parameters);
    for (const auto& parameters : points)
    {
        const auto& expected = shipped.spectrum(parameters);
        const auto& got = retrained.spectrum(parameters);
        for (std::size_t i = 0; i < multipoleCount; ++i)
            ASSERT_NEAR(got[i] / expected[i], 1.0, retrainTolerance) << "l = " << i + firstMultipole;
    }
}
TEST(EmulatorTraining, TheAcousticScaleIsTheTrainersToTheLastBit)
{
    auto points = readClassModels(SKYHUM_EMULATOR_TRAINING_DIR "/class-lhs/corners");
    points.push_back({"planck", Parameters{}, {}});
    std::ostringstream script;
    script.precision(17);
    script << "import sys; sys.path.insert(0, '" << SKYHUM_EMULATOR_TRAINING_DIR << "')\n"
           << "from acoustic_scale import acoustic_scale\n";
    for (const auto& point : points)
    {
        const auto& p = point.parameters;
        script << "print(repr(acoustic_scale(" << p.omegaB << ", " << p.omegaCdm << ", " << p.h << ", " << p.nUr
               << ")))\n";
    }
    const std::filesystem::path scriptFile = SKYHUM_EMULATOR_RETRAINED_DIR "/acoustic_scales.py";
    std::filesystem::create_directories(scriptFile.parent_path());
    std::ofstream(scriptFile) << script.str();
    std::istringstream printed(outputOf("/usr/bin/python3 " + quoted(scriptFile)));

    for (const auto& point : points)
    {
        std::string line;
        ASSERT_TRUE(std::getline(printed, line)) << "the trainer printed too few scales";
        const auto& p = point.parameters;
        EXPECT_EQ(acousticScale(p.omegaB, p.omegaCdm, p.h, p.nUr), std::stod(line)) << point.name;
    }
}
} // namespace
} // namespace skyhum::emulator::testing
