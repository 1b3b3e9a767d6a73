// The trainers and the library agree: training again from the repository's
// copy of the data gives the shipped weights back, for either box (the
// same held-out models, and spectra that agree to within 1e-9 relative
// everywhere; on this machine the file comes back byte for byte, another
// BLAS may round the fit's last bits differently), and both compute the
// same acoustic scale, flat or curved, bit for bit, since the axis every
// spectrum is put on hangs on it.
#include "class_models.h"
#include "core/shipped_weights.h"

#include "emulator/acoustic_scale.h"
#include "emulator/emulator.h"
#include "emulator/textbook_emulator.h"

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

// Runs a trainer into a folder of the build tree's, written over at each
// run; fails the test with its log when it fails.
void retrain(const char* script, const std::filesystem::path& weightsFile, const std::filesystem::path& heldOutFile)
{
    const std::filesystem::path folder = weightsFile.parent_path();
    std::filesystem::create_directories(folder);
    const auto log = folder / (weightsFile.stem().string() + ".log");
    const std::string command = "OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 /usr/bin/python3 "
                                + quoted(std::filesystem::path(SKYHUM_EMULATOR_TRAINING_DIR) / script)
                                + " --weights " + quoted(weightsFile) + " --held-out " + quoted(heldOutFile)
                                + " > " + quoted(log) + " 2>&1";
    if (std::system(command.c_str()) != 0)
    {
        std::ifstream in(log);
        FAIL() << "the trainer failed:\n" << std::string(std::istreambuf_iterator<char>(in), {});
    }
}

template <typename Emulator, typename Parameters>
void expectSameSpectra(Emulator& shipped, Emulator& retrained, const std::vector<Parameters>& points)
{
    for (const auto& parameters : points)
    {
        const auto& expected = shipped.spectrum(parameters);
        const auto& got = retrained.spectrum(parameters);
        for (std::size_t i = 0; i < multipoleCount; ++i)
            ASSERT_NEAR(got[i] / expected[i], 1.0, retrainTolerance) << "l = " << i + firstMultipole;
    }
}

TEST(EmulatorTraining, TrainingAgainGivesTheShippedWeights)
{
    const std::filesystem::path folder = SKYHUM_EMULATOR_RETRAINED_DIR;
    const auto weightsFile = folder / "tt_weights.bin";
    const auto heldOutFile = folder / "held_out.txt";
    ASSERT_NO_FATAL_FAILURE(retrain("train.py", weightsFile, heldOutFile));

    EXPECT_EQ(readHeldOutNames(heldOutFile), readHeldOutNames(SKYHUM_EMULATOR_TRAINING_DIR "/held_out.txt"));
    Emulator shipped(core::shippedWeights());
    Emulator retrained(Weights::fromFile(weightsFile));
    const auto models = heldOutModels(SKYHUM_EMULATOR_TRAINING_DIR "/class-lhs/corners",
                                      readHeldOutNames(heldOutFile));
    ASSERT_FALSE(models.empty());
    std::vector<Parameters> points{Parameters{}};
    for (const auto& model : models)
        points.push_back(model.parameters);
    expectSameSpectra(shipped, retrained, points);
}

TEST(EmulatorTraining, TrainingTheTextbookEmulatorAgainGivesTheShippedWeights)
{
    const std::filesystem::path folder = SKYHUM_EMULATOR_RETRAINED_DIR;
    const auto weightsFile = folder / "textbook_weights.bin";
    const auto heldOutFile = folder / "textbook_held_out.txt";
    ASSERT_NO_FATAL_FAILURE(retrain("train_textbook.py", weightsFile, heldOutFile));

    const auto names = readHeldOutNames(heldOutFile);
    EXPECT_EQ(names, readHeldOutNames(SKYHUM_EMULATOR_TRAINING_DIR "/textbook_held_out.txt"));
    TextbookEmulator shipped(core::shippedTextbookWeights());
    TextbookEmulator retrained(TextbookWeights::fromFile(weightsFile));
    std::vector<TextbookParameters> points{TextbookParameters{}};
    for (const auto& model : heldOutTextbookModels(SKYHUM_EMULATOR_TRAINING_DIR "/textbook-lhs", names))
        points.push_back(model.parameters);
    ASSERT_GT(points.size(), 1u);
    expectSameSpectra(shipped, retrained, points);
}

TEST(EmulatorTraining, TheAcousticScaleIsTheTrainersToTheLastBit)
{
    // The ΛCDM box's corners, flat, and the textbook box's faces, curved
    // both ways.
    struct Point
    {
        std::string name;
        double omegaB, omegaCdm, h, nUr, omegaK;
    };
    std::vector<Point> points;
    for (const auto& model : readClassModels(SKYHUM_EMULATOR_TRAINING_DIR "/class-lhs/corners"))
    {
        const auto& p = model.parameters;
        points.push_back({model.name, p.omegaB, p.omegaCdm, p.h, p.nUr, 0.0});
    }
    const Parameters planck;
    points.push_back({"planck", planck.omegaB, planck.omegaCdm, planck.h, planck.nUr, 0.0});
    const double hubbleSquared = textbookHubble * textbookHubble;
    for (const auto& model : readTextbookModels(SKYHUM_EMULATOR_TRAINING_DIR "/textbook-lhs/faces"))
    {
        const double omegaM = model.parameters.omegaM() * hubbleSquared;
        const double omegaB = model.parameters.baryonFraction * omegaM;
        points.push_back({model.name, omegaB, omegaM - omegaB, textbookHubble, textbookRelativistic,
                          model.parameters.omegaK * hubbleSquared});
    }
    std::ostringstream script;
    script.precision(17);
    script << "import sys; sys.path.insert(0, '" << SKYHUM_EMULATOR_TRAINING_DIR << "')\n"
           << "from acoustic_scale import acoustic_scale\n";
    for (const auto& p : points)
        script << "print(repr(acoustic_scale(" << p.omegaB << ", " << p.omegaCdm << ", " << p.h << ", " << p.nUr
               << ", " << p.omegaK << ")))\n";
    const std::filesystem::path scriptFile = SKYHUM_EMULATOR_RETRAINED_DIR "/acoustic_scales.py";
    std::filesystem::create_directories(scriptFile.parent_path());
    std::ofstream(scriptFile) << script.str();
    std::istringstream printed(outputOf("/usr/bin/python3 " + quoted(scriptFile)));

    for (const auto& p : points)
    {
        std::string line;
        ASSERT_TRUE(std::getline(printed, line)) << "the trainer printed too few scales";
        EXPECT_EQ(acousticScale(p.omegaB, p.omegaCdm, p.h, p.nUr, p.omegaK), std::stod(line)) << p.name;
    }
}
} // namespace
} // namespace skyhum::emulator::testing
