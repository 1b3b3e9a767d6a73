// Universe sets as data sets: their spectra are the emulator's on the
// engine's bins, their labels the axes' values, and a universe on its own
// keeps one loudness scale for the whole box: in proportion to its D_l,
// never clipping, where a set's fifteen loops are scaled together.
#include "core/computed_set.h"
#include "core/shipped_weights.h"
#include "core/universe_name.h"
#include "core/startup.h"
#include "core/universe_full_scale.h"
#include "core/universe_set.h"

#include "data/model_labels.h"
#include "emulator/box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

namespace skyhum::core
{
namespace
{
UniverseEmulators& sharedEmulators()
{
    static ShippedWeights weights;
    static UniverseEmulators emulators(weights);
    return emulators;
}

double loudestSample(const double* loop)
{
    double loudest = 0.0;
    for (int t = 0; t < engine::loopLength; t++)
        loudest = std::max(loudest, std::fabs(loop[t]));
    return loudest;
}

TEST(ComputedSet, HoldsTheEmulatedSpectraOnTheEnginesBins)
{
    const auto description = parseUniverse("x=omega_b:0.015:0.030 y=h:0.60:0.80 n_s=0.96");
    const data::DataSet set = computedSet(description, "grid", sharedEmulators());
    EXPECT_FALSE(set.oneUniverse);
    EXPECT_FALSE(set.isDefault);
    EXPECT_EQ(set.name, "grid");
    const auto points = setPoints(description);
    for (std::size_t m = 0; m < setModels; m++)
    {
        SCOPED_TRACE(m);
        const auto emulated = emulator::emulate(sharedEmulators().lambdaCdm().weights(), points[m].lambdaCdm);
        const auto& values = set.files[m].values;
        ASSERT_EQ(values.size(), static_cast<std::size_t>(data::spectrumBins));
        EXPECT_EQ(values[0], 0.0);
        EXPECT_EQ(values[1], 0.0);
        for (int l = 2; l < data::spectrumBins; l++)
            ASSERT_EQ(values[static_cast<std::size_t>(l)], emulated[static_cast<std::size_t>(l - 2)]) << "l = " << l;
    }
}

TEST(ComputedSet, APointIsFifteenCopiesOfOneUniverse)
{
    const ComputedUniverse computed = computeUniverse("A_s=2.1 h=0.7", sharedEmulators());
    ASSERT_TRUE(computed.universePoint.has_value());
    EXPECT_EQ(computed.universePoint->lambdaCdm.values(), parseUniverse("A_s=2.1 h=0.7").point.lambdaCdm.values());
    const data::DataSet& set = computed.set;
    EXPECT_TRUE(set.oneUniverse);
    EXPECT_EQ(set.name, "A_s=2.1 h=0.7");
    for (const auto& file : set.files)
        EXPECT_EQ(file.values, set.files[0].values);
    EXPECT_EQ(data::modelLabel(set, 0), "");
}

TEST(ComputedSet, NamesItselfByItsFieldsOneSpaceApart)
{
    EXPECT_EQ(universeName(" x=h:0.6:0.7\t\tn_s=0.96 "), "x=h:0.6:0.7 n_s=0.96");
    EXPECT_EQ(universeName(""), "Planck 2018 best fit");
    EXPECT_THROW(computeUniverse("omega_b=0.04", sharedEmulators()), UniverseError);
    // A set along an axis is no one universe: no knobs come out for it.
    const ComputedUniverse grid = computeUniverse(" x=h:0.6:0.7\t\tn_s=0.96 ", sharedEmulators());
    EXPECT_EQ(grid.set.name, "x=h:0.6:0.7 n_s=0.96");
    EXPECT_FALSE(grid.universePoint.has_value());
}

// Each box's weights are read by its first universe, and only by one of
// its box: a program that plays only ΛCDM universes never reads the
// textbook's, and the other way round.
TEST(ComputedSet, ReadsTheWeightsOfItsBoxAlone)
{
    ShippedWeights lambdaCdmOnly;
    UniverseEmulators lambdaCdm(lambdaCdmOnly);
    computeUniverse("x=h:0.6:0.7", lambdaCdm);
    EXPECT_NE(lambdaCdmOnly.readSoFar(), nullptr);
    EXPECT_EQ(lambdaCdmOnly.textbookReadSoFar(), nullptr);

    ShippedWeights textbookOnly;
    UniverseEmulators textbook(textbookOnly);
    const ComputedUniverse computed = computeUniverse("Omega_k=-0.1", textbook);
    EXPECT_EQ(textbookOnly.readSoFar(), nullptr);
    EXPECT_NE(textbookOnly.textbookReadSoFar(), nullptr);
    ASSERT_TRUE(computed.universePoint.has_value());
    EXPECT_EQ(computed.universePoint->box, UniverseBox::textbook);
    EXPECT_EQ(computed.set.oneUniverseFullScale, textbookFullScale);
}

struct LabelCase
{
    const char* text;
    int configuration;
    int variant;
    const char* label;
};

const LabelCase labels[] = {
    {"x=omega_b:0.015:0.03 y=h:0.6:0.7", 1, 0, "ω_b = 0.0150 · h = 0.600"},
    {"x=omega_b:0.015:0.03 y=h:0.6:0.7", 3, 1, "ω_b = 0.0225 · h = 0.650"},
    {"x=omega_b:0.015:0.03 y=h:0.6:0.7", 5, 2, "ω_b = 0.0300 · h = 0.700"},
    {"x=omega_b:0.015:0.03", 2, 1, "ω_b = 0.0187"}, // 0.01875 lies just below in binary
    {"x=H0:60:80 y=N_eff:2:4", 2, 2, "h = 0.650 · N_eff = 4.00"},
    {"x=tau_reio:0.1:0.02 y=ln10^{10}A_s:2.8:3.2", 4, 0, "τ = 0.0400 · ln10¹⁰A_s = 2.80"},
    {"x=omega_cdm:0.1:0.14 y=n_s:0.9:1", 5, 1, "ω_cdm = 0.140 · n_s = 0.950"},
    {"h=0.7", 1, 0, ""},
    // The textbook box's, as its knobs write them.
    {"x=Omega_Lambda:0:0.9 y=f_b:0.08:0.24", 2, 1, "Ω_Λ = 0.225 · Ω_b/Ω_m = 0.160"},
    {"x=Omega_Lambda:0:0.9 y=f_b:0.08:0.24", 1, 0, "Ω_Λ = 0.000 · Ω_b/Ω_m = 0.080"},
    {"x=Omega_k:-0.2:0.2 Omega_Lambda=0.5", 3, 0, "Ω_k = 0.000"},
    {"x=Omega_k:0.2:-0.2 Omega_Lambda=0.5", 4, 0, "Ω_k = -0.100"},
};

class SetLabels : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(SetLabels, NameTheAxesValuesInPhysicalSymbols)
{
    const auto& row = GetParam();
    SCOPED_TRACE(row.text);
    const data::DataSet set = computeUniverse(row.text, sharedEmulators()).set;
    EXPECT_EQ(data::modelLabel(set, static_cast<int>(setModelIndex(row.configuration, row.variant))), row.label);
}

INSTANTIATE_TEST_SUITE_P(ComputedSet, SetLabels, ::testing::ValuesIn(labels));

TEST(ComputedSet, NoLabelForAModelASetDoesNotHave)
{
    const auto description = parseUniverse("x=h:0.6:0.7 y=n_s:0.9:1");
    for (const int configuration : {0, 6})
        EXPECT_THROW(configurationLabel(description, configuration), std::out_of_range) << configuration;
    for (const int variant : {-1, 3})
        EXPECT_THROW(variantLabel(description, variant), std::out_of_range) << variant;
    // The refusal counts the grid as people do.
    try
    {
        variantLabel(description, 3);
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "no variant 3 in a set of 5 × 3");
    }
}

// The loop of model 0, with the start-up work every program does.
std::vector<double> firstLoop(const data::DataSet& set)
{
    engine::PlayedLoop played;
    engine::Engine engine = startEngine(set, played, nullptr);
    return std::vector<double>(engine.loop(0), engine.loop(0) + engine::loopLength);
}

// The peak table the program prints at start-up: a universe's fifteen models
// are one spectrum, so its rows come once, under its name; a set's models
// differ, and each keeps its own rows.
TEST(ComputedSet, APointsPeakTableIsPrintedOnceASetsForEveryModel)
{
    struct Case
    {
        const char* text;
        const char* heading; // the table's first line, or empty for none
        int models;          // the models whose rows it prints
    };
    const Case cases[] = {
        {"A_s=2.1 h=0.7", "universe: A_s=2.1 h=0.7", 1},
        {"x=omega_b:0.015:0.030 y=h:0.60:0.80", "", engine::modelCount},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.text);
        const data::DataSet set = computedSet(parseUniverse(row.text), universeName(row.text), sharedEmulators());
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
        engine::PlayedLoop played;
        const engine::Engine engine = startEngine(set, played, out.get());
        std::rewind(out.get());
        std::string printed;
        for (int c; (c = std::fgetc(out.get())) != EOF;)
            printed += static_cast<char>(c);

        std::string expected = *row.heading ? std::string(row.heading) + "\n" : "";
        for (int m = 0; m < row.models; m++)
            expected += engine::modelPeakText(engine.peaks(), m);
        EXPECT_EQ(printed, expected);
        EXPECT_NE(engine::modelPeakText(engine.peaks(), 0).find("file 0 peak number 0 is "), std::string::npos);
    }
}

TEST(ComputedSet, AUniverseOnItsOwnSoundsInProportionToItsSpectrumASetDoesNot)
{
    data::DataSet set = computeUniverse("A_s=2.1", sharedEmulators()).set;
    data::DataSet twice = set;
    for (auto& file : twice.files)
        for (double& value : file.values)
            value *= 2.0;
    const auto loop = firstLoop(set);
    const auto louder = firstLoop(twice);
    ASSERT_GT(loudestSample(loop.data()), 0.0);
    for (int t = 0; t < engine::loopLength; t++)
        ASSERT_EQ(louder[static_cast<std::size_t>(t)], 2.0 * loop[static_cast<std::size_t>(t)]) << "t = " << t;

    // The same spectra as a set are scaled together: twice the D_l, the
    // same loudest sample.
    set.oneUniverse = twice.oneUniverse = false;
    EXPECT_EQ(firstLoop(set), firstLoop(twice));
}

// The spectra are largest where A_s is largest and τ smallest; the loudest
// universes of the box are among the 32 corners there. None may clip, and
// the scale must not waste the range either.
TEST(ComputedSet, NoUniverseOfTheBoxClipsOnItsOwn)
{
    const auto& box = emulator::box;
    double loudest = 0.0;
    for (int corner = 0; corner < 32; corner++)
    {
        UniverseDescription description;
        std::array<double, emulator::parameterCount> v{};
        std::size_t bit = 0;
        for (std::size_t p = 0; p < v.size(); p++)
        {
            if (p == 4)
                v[p] = box[p].upper; // ln10^10 A_s
            else if (p == 5)
                v[p] = box[p].lower; // τ
            else
                v[p] = (corner >> bit++ & 1) != 0 ? box[p].upper : box[p].lower;
        }
        description.point.lambdaCdm = {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
        const double sample = loudestSample(firstLoop(computedSet(description, "corner", sharedEmulators())).data());
        EXPECT_LE(sample, 1.0) << "corner " << corner;
        loudest = std::max(loudest, sample);
    }
    EXPECT_GT(loudest, 0.8) << "the loudest universe should come near full scale";
}

// The textbook box's own scale: its loudest universe is no corner but a
// closed one, dense in matter and baryons (Ω_Λ = 0, f_b = 0.30, Ω_k near
// −0.13, where its first peak is tallest). None of the box's corners, nor
// of its matter's edge, nor that one clips, and that one comes near full
// scale.
TEST(ComputedSet, NoTextbookUniverseClipsOnItsOwn)
{
    const emulator::TextbookParameters points[] = {
        {0.0, 0.30, -0.1275}, {0.0, 0.30, -0.2}, {0.0, 0.30, 0.2},  {0.0, 0.05, -0.2}, {0.0, 0.05, 0.2},
        {0.9, 0.30, -0.2},    {0.9, 0.30, 0.0},  {0.9, 0.05, -0.2}, {0.7, 0.30, 0.2},  {0.7, 0.05, 0.2},
    };
    double loudest = 0.0;
    for (const auto& point : points)
    {
        UniverseDescription description;
        description.point = textbookPoint(point);
        const double sample = loudestSample(firstLoop(computedSet(description, "edge", sharedEmulators())).data());
        EXPECT_LE(sample, 1.0) << "Ω_Λ = " << point.omegaLambda << ", f_b = " << point.baryonFraction
                               << ", Ω_k = " << point.omegaK;
        loudest = std::max(loudest, sample);
    }
    EXPECT_GT(loudest, 0.85) << "the loudest universe should come near full scale";
}
} // namespace
} // namespace skyhum::core
