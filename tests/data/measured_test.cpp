// Measured spectra: the peaks of Planck's noisy TT spectrum and of a CLASS
// spectrum with noise added are found where the sky's acoustic peaks are,
// and what is measured below zero is silent.
#include "core/startup.h"
#include "data/data_set.h"
#include "set_builder.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

namespace
{
using namespace skyhum::data;
using namespace data_test;
using skyhum::engine::Engine;
using skyhum::engine::PeakTable;
using skyhum_test::TempFolder;

// The peaks of one row below `below`.
std::vector<int> peaksBelow(const PeakTable& table, int model, int below)
{
    std::vector<int> peaks;
    for (const int peak : table.peak[static_cast<size_t>(model)])
        if (peak != 0 && peak < below)
            peaks.push_back(peak);
    return peaks;
}

std::string listed(const std::vector<int>& peaks)
{
    std::string text;
    for (const int peak : peaks)
        text += std::to_string(peak) + " ";
    return text;
}

PeakTable analysed(const DataSet& set, bool asDeclared)
{
    Engine engine;
    engine.setSpectra(skyhum::core::spectraOf(set));
    return asDeclared ? engine.findPeaks(skyhum::core::measuredModelsOf(set)) : engine.findPeaks();
}

// The shipped sky set's variant 1 of every configuration is Planck's full
// TT spectrum, declared measured.
TEST(MeasuredPeaks, PlanckFullSpectrumGivesTheFirstFiveAcousticPeaks)
{
    const DataSet sky = loadDataSet(SKYHUM_SKY_DIR);
    const PeakTable table = analysed(sky, true);
    const int acoustic[] = {220, 537, 814, 1127, 1422};
    for (int m = 1; m < 15; m += 3)
    {
        ASSERT_TRUE(sky.files[static_cast<size_t>(m)].measured) << slotName(m);
        const std::vector<int> found = peaksBelow(table, m, 1500);
        ASSERT_EQ(found.size(), 5u) << listed(found);
        for (size_t n = 0; n < 5; n++)
            EXPECT_NEAR(found[n], acoustic[n], 15) << "peak " << n << " of " << listed(found);
        // Every peak but the last sounds: it has a width.
        for (size_t n = 0; n < 5; n++)
            EXPECT_GT(table.width[static_cast<size_t>(m)][n], 0) << "peak " << n;
    }

    // Analysed as a model, the same file fills its row with noise maxima and
    // misses the second and third peaks: what the smoothing is for.
    const PeakTable asModel = analysed(sky, false);
    const auto& noisy = asModel.peak[1];
    EXPECT_NE(noisy.back(), 0) << "all 20 slots taken";
    EXPECT_LT(noisy.back(), 537);
}

// A CLASS spectrum multiplied by (1 + u), u uniform in ±0.1 %, declared
// measured, has the peaks of the file without noise, each within 5.
TEST(MeasuredPeaks, NoisyClassSpectrumKeepsTheNoiseFreePeaks)
{
    const TempFolder folder;
    writeSet(folder.path());
    const std::string source = fileText(boltzmann("class/lcdm_00_cl_lensed.dat"));
    std::mt19937 random(20180717);
    std::uniform_real_distribution<double> noise(-1e-3, 1e-3);
    std::istringstream lines(source);
    std::string noisy;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.empty() || line[0] == '#')
        {
            noisy += line + "\n";
            continue;
        }
        std::istringstream fields(line);
        int l = 0;
        double tt = 0.0;
        fields >> l >> tt;
        char row[96];
        std::snprintf(row, sizeof row, "%5d %24.12e\n", l, tt * (1.0 + noise(random)));
        noisy += row;
    }
    writeText(folder.path() / "noisy_cl_lensed.dat", noisy);
    std::filesystem::copy_file(boltzmann("class/lcdm_00_cl_lensed.dat"), folder.path() / "clean_cl_lensed.dat");
    writeText(folder.path() / manifestName, R"({"files": {
      "conf1_min": "clean_cl_lensed.dat",
      "conf1_med": {"file": "noisy_cl_lensed.dat", "measured": true},
      "conf1_max": "noisy_cl_lensed.dat"}})");

    const PeakTable table = analysed(loadDataSet(folder.path()), true);
    const std::vector<int> clean = peaksBelow(table, 0, 2000);
    const std::vector<int> measured = peaksBelow(table, 1, 2000);
    ASSERT_GE(clean.size(), 6u) << listed(clean);
    ASSERT_EQ(measured.size(), clean.size()) << "clean: " << listed(clean) << " measured: " << listed(measured);
    for (size_t n = 0; n < clean.size(); n++)
        EXPECT_NEAR(measured[n], clean[n], 5) << "clean: " << listed(clean) << " measured: " << listed(measured);
    // Undeclared, the noise turns troughs into peaks.
    EXPECT_NE(peaksBelow(table, 2, 2000), clean);
}

// What a measured file holds below zero is silent; a model's values reach
// the engine as they are (their magnitude sounds, as it always has).
TEST(MeasuredValues, NegativeValuesAreSilent)
{
    const TempFolder folder;
    const std::string values = table(2, {500.0, -40.0, 300.0, -0.5});
    writeSet(folder.path(), {values, values});
    writeText(folder.path() / manifestName, R"({"files": {"conf1_med": {"file": "conf1_med.dat", "measured": true}}})");
    const auto spectra = skyhum::core::spectraOf(loadDataSet(folder.path()));
    EXPECT_EQ(std::vector<double>(spectra[0].begin(), spectra[0].begin() + 7),
              (std::vector<double>{0.0, 0.0, 500.0, -40.0, 300.0, -0.5, 0.0}))
        << "the model keeps its values";
    EXPECT_EQ(std::vector<double>(spectra[1].begin(), spectra[1].begin() + 7),
              (std::vector<double>{0.0, 0.0, 500.0, 0.0, 300.0, 0.0, 0.0}));
}
} // namespace
