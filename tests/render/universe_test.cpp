// skyhum-render with --universe: a computed set renders, lists and labels its
// peaks exactly as the data set of its printed spectra does; --print-spectrum
// is the emulator's spectrum to the last bit; a universe on its own keeps
// its loudness and plays its voice; and a universe or a combination the
// tool cannot take is refused with status 2 and one line.
#include "render_harness.h"
#include "text_lines.h"

#include "core/number_text.h"
#include "core/shipped_weights.h"
#include "core/universe_set.h"
#include "core/universe_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
using namespace render_test;
using test_text::linesOf;
namespace core = skyhum::core;
namespace emulator = skyhum::emulator;

const char* const slots[15] = {"conf1_min", "conf1_med", "conf1_max", "conf2_min", "conf2_med",
                               "conf2_max", "conf3_min", "conf3_med", "conf3_max", "conf4_min",
                               "conf4_med", "conf4_max", "conf5_min", "conf5_med", "conf5_max"};

const char* const grid = "x=omega_b:0.015:0.030 y=h:0.60:0.80 n_s=0.96";
// The shipped set made continuous: its axes, five and three equal steps.
const char* const textbookGrid = "x=Omega_Lambda:0:0.9 y=f_b:0.08:0.24";

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A point as a user writes it, every parameter of its box to the digits
// that read back to its bits.
std::string pointText(const core::UniversePoint& point)
{
    const bool textbook = point.box == core::UniverseBox::textbook;
    const auto textbookValues = point.textbook.values();
    const auto lambdaCdmValues = point.lambdaCdm.values();
    const std::vector<double> values = textbook ? std::vector<double>(textbookValues.begin(), textbookValues.end())
                                                : std::vector<double>(lambdaCdmValues.begin(), lambdaCdmValues.end());
    std::string text;
    for (std::size_t p = 0; p < values.size(); p++)
    {
        char field[96];
        std::snprintf(field, sizeof field, "%s%s=%.17g", p == 0 ? "" : " ",
                      textbook ? emulator::textbookParameterNames[p] : emulator::parameterNames[p], values[p]);
        text += field;
    }
    return text;
}

// The printed table's rows, l and D_l; fails the test on any line that is
// neither a row nor a `#` line.
std::vector<std::pair<int, double>> tableRows(const std::string& printed)
{
    std::vector<std::pair<int, double>> rows;
    for (const std::string& line : linesOf(printed))
    {
        if (line.rfind('#', 0) == 0)
            continue;
        std::istringstream fields(line);
        int l = 0;
        std::string value;
        std::string extra;
        fields >> l >> value;
        EXPECT_FALSE(fields.fail() || (fields >> extra)) << "not a row 'l D_l': " << line;
        rows.emplace_back(l, std::strtod(value.c_str(), nullptr));
    }
    return rows;
}

// In either box, by that box's emulator.
TEST(RenderUniverse, PrintSpectrumIsTheEmulatorsSpectrumToTheBit)
{
    for (const std::string text : {"omega_cdm=0.13 H0=70 A_s=2.2 N_eff=2.5", "Omega_m=0.35 Omega_k=-0.05 f_b=0.2"})
    {
        SCOPED_TRACE(text);
        const RunResult run = runRender({"--print-spectrum", "--universe", text});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const auto rows = tableRows(run.out);
        const core::UniversePoint point = core::parseUniverse(text).point;
        const std::vector<double> spectrum =
            point.box == core::UniverseBox::textbook
                ? emulator::TextbookEmulator(core::shippedTextbookWeights()).spectrum(point.textbook)
                : emulator::Emulator(core::shippedWeights()).spectrum(point.lambdaCdm);
        ASSERT_EQ(rows.size(), spectrum.size());
        for (std::size_t i = 0; i < rows.size(); i++)
        {
            ASSERT_EQ(rows[i].first, static_cast<int>(i) + 2);
            ASSERT_EQ(rows[i].second, spectrum[i]) << "l = " << rows[i].first;
        }
    }
}

// Each number in the fewest digits that read back to its bits: what a user
// typed comes back as typed, and a sum that is not the decimal it looks like
// keeps the digits that tell it apart.
TEST(RenderUniverse, ANumberIsWrittenInItsShortestFormThatReadsBackTheSame)
{
    const std::pair<double, const char*> cases[] = {
        {0.02237, "0.02237"}, {0.12, "0.12"},     {67.0, "67"},       {3.044, "3.044"},
        {-0.5, "-0.5"},       {1e-09, "1e-09"},   {2.1e-09, "2.1e-09"}, {0.1 + 0.2, "0.30000000000000004"},
        {1e22, "1e+22"},      {0.0, "0"},
    };
    for (const auto& [value, written] : cases)
    {
        const std::string text = core::shortestText(value);
        EXPECT_EQ(text, written);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
}

// The header's parameters, in the box's names, typed back as a universe,
// are the point printed.
TEST(RenderUniverse, PrintSpectrumsHeaderReadsBackAsItsPoint)
{
    const struct
    {
        const char* text;
        const char* header;
    } cases[] = {
        {"omega_b=0.02237 h=0.7 A_s=2.1 N_eff=2.5",
         "# omega_b=0.02237 omega_cdm=0.12 h=0.7 n_s=0.9649 ln10^{10}A_s=3.044522437723423 tau_reio=0.0544 N_ur=2.5"},
        {"Omega_m=0.3 f_b=0.15", "# Omega_Lambda=0.7 Omega_k=0 f_b=0.15"},
        {"Omega_Lambda=0.6 Omega_m=0.3", "# Omega_Lambda=0.6 Omega_k=0.09999999999999998 f_b=0.16"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const RunResult run = runRender({"--print-spectrum", "--universe", c.text});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto lines = linesOf(run.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.header);
        EXPECT_EQ(core::parseUniverse(lines[1].substr(2)).point, core::parseUniverse(c.text).point);
    }
}

// A grid and the labels its set gives its models.
struct PrintedSet
{
    const char* grid;
    const char* labels;    // the manifest's configurations and variants
    const char* lastModel; // --list's line of conf5_max after the format
    const char* conf2Med;  // its peak table's heading of model 4
};

const PrintedSet printedSets[] = {
    {grid,
     R"("configurations": ["ω_b = 0.0150", "ω_b = 0.0187", "ω_b = 0.0225", "ω_b = 0.0262", "ω_b = 0.0300"],
 "variants": ["h = 0.600", "h = 0.700", "h = 0.800"])",
     "ω_b = 0.0300 · h = 0.800", "ω_b = 0.0187 · h = 0.700"},
    {textbookGrid,
     R"("configurations": ["Ω_Λ = 0.000", "Ω_Λ = 0.225", "Ω_Λ = 0.450", "Ω_Λ = 0.675", "Ω_Λ = 0.900"],
 "variants": ["Ω_b/Ω_m = 0.080", "Ω_b/Ω_m = 0.160", "Ω_b/Ω_m = 0.240"])",
     "Ω_Λ = 0.900 · Ω_b/Ω_m = 0.240", "Ω_Λ = 0.225 · Ω_b/Ω_m = 0.160"},
};

void PrintTo(const PrintedSet& c, std::ostream* os)
{
    *os << c.grid;
}

// The set of the grid's printed spectra: each model's point printed by
// --print-spectrum into its slot's file, with a manifest giving the grid's
// name and labels.
void writePrintedSet(const std::filesystem::path& folder, const PrintedSet& c)
{
    const auto points = core::setPoints(core::parseUniverse(c.grid));
    for (std::size_t m = 0; m < points.size(); m++)
    {
        const RunResult printed = runRender({"--print-spectrum", "--universe", pointText(points[m])});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        writeText(folder / (std::string(slots[m]) + ".dat"), printed.out);
    }
    writeText(folder / "skyhum-data.json", std::string(R"({"name": ")") + c.grid + "\",\n " + c.labels + "}");
}

class PrintedSets : public ::testing::TestWithParam<PrintedSet>
{
};

// In either box.
TEST_P(PrintedSets, AComputedSetPlaysAsTheDataSetOfItsPrintedSpectra)
{
    const PrintedSet& c = GetParam();
    const char* const grid = c.grid;
    const TempFolder set;
    writePrintedSet(set.path(), c);
    const TempFolder output;
    writeText(output / "cues.txt", "0 1 0 0.5\n2 5 2 0.8\n3 3 1 0.6\n");

    const std::vector<std::vector<std::string>> renders = {
        {"--config", "2", "--position", "1.3", "--band", "100:2500", "--peak-width", "0.6"},
        {"--sweep", (output / "cues.txt").string()},
    };
    for (const auto& options : renders)
    {
        SCOPED_TRACE(options.front());
        auto computed = options;
        computed.insert(computed.end(), {"--universe", grid, (output / "computed.wav").string()});
        auto read = options;
        read.insert(read.end(), {"--data", set.path().string(), (output / "read.wav").string()});
        const RunResult a = runRender(computed);
        const RunResult b = runRender(read);
        ASSERT_EQ(a.exitCode, 0) << a.err;
        ASSERT_EQ(b.exitCode, 0) << b.err;
        EXPECT_FALSE(readWav(output / "computed.wav").left.empty());
        EXPECT_EQ(fileBytes(output / "computed.wav"), fileBytes(output / "read.wav"));
    }

    const RunResult computedPeaks = runRender({"--peaks", "--universe", grid});
    const RunResult readPeaks = runRender({"--peaks", "--data", set.path().string()});
    ASSERT_EQ(computedPeaks.exitCode, 0) << computedPeaks.err;
    EXPECT_EQ(computedPeaks.out, readPeaks.out);
    EXPECT_NE(computedPeaks.out.find(std::string("model 4, conf2_med: ") + c.conf2Med + "\n"), std::string::npos)
        << computedPeaks.out;

    const auto listed = linesOf(runRender({"--list", "--universe", grid}).out);
    ASSERT_EQ(listed.size(), 17u);
    EXPECT_EQ(listed[0], std::string("set: ") + grid + " (computed by the emulator), T_cmb = 2.7255 K");
    EXPECT_EQ(listed[16], std::string("conf5_max  -                                emulated 2..3000     uK2           ") +
                              c.lastModel);
}

INSTANTIATE_TEST_SUITE_P(RenderUniverse, PrintedSets, ::testing::ValuesIn(printedSets));

double loudest(const std::vector<float>& samples)
{
    double peak = 0.0;
    for (const float s : samples)
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak;
}

// Two universes that differ only in A_s: their spectra differ by about the
// ratio of the A_s, and so do their loops, where a set would make both as
// loud as it can.
TEST(RenderUniverse, AUniverseOnItsOwnIsAsLoudAsItsSpectrum)
{
    const TempFolder output;
    double peakD[2] = {};
    double peakSample[2] = {};
    const char* const points[2] = {"A_s=1.6", "A_s=2.6"};
    for (int i = 0; i < 2; i++)
    {
        const RunResult printed = runRender({"--print-spectrum", "--universe", points[i]});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        for (const auto& [l, value] : tableRows(printed.out))
            peakD[i] = std::max(peakD[i], value);
        const RunResult render = runRender({"--universe", points[i], (output / "point.wav").string()});
        ASSERT_EQ(render.exitCode, 0) << render.err;
        peakSample[i] = loudest(readWav(output / "point.wav").left);
    }
    ASSERT_GT(peakSample[0], 0.0);
    EXPECT_NEAR(peakSample[1] / peakSample[0], peakD[1] / peakD[0], 0.02 * peakD[1] / peakD[0]);
    EXPECT_LT(peakSample[1], 0.5) << "at gain 0.5, no universe reaches full scale";
}

// The file the tool writes for a point, with the band and the peak width
// moved, holds its universe's voice as the audio callback plays it: the
// loop the program remakes as the universe's knobs move.
// In either box: a textbook universe too, on its box's loudness scale.
TEST(RenderUniverse, APointPlaysItsVoice)
{
    const skyhum::engine::SynthesisSettings settings{200, 1200, 0.6};
    core::ShippedWeights weights;
    for (const char* const point : {"omega_b=0.025 h=0.7", "Omega_Lambda=0.3 Omega_k=-0.1 f_b=0.1"})
    {
        SCOPED_TRACE(point);
        const TempFolder output;
        const RunResult run = runRender({"--universe", point, "--band", "200:1200", "--peak-width", "0.6",
                                         (output / "point.wav").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const WavContents wav = readWav(output / "point.wav");

        const core::UniversePoint universe = core::parseUniverse(point).point;
        std::vector<double> played;
        core::voiceOf(universe.box, weights)->makeLoop(universe, settings, played);
        const float gain = skyhum::render::RenderOptions{}.gain;
        ASSERT_EQ(wav.left.size(), played.size());
        ASSERT_GT(loudest(wav.left), 0.0);
        for (std::size_t t = 0; t < played.size(); t++)
        {
            const float expected = skyhum::engine::playedSample(played[t], gain);
            ASSERT_EQ(wav.left[t], expected) << "t = " << t;
            ASSERT_EQ(wav.right[t], expected) << "t = " << t;
        }
    }
}

struct Refusal
{
    std::vector<std::string> arguments; // "OUT": a file in the test's folder
    std::string message;                // after "skyhum-render: "
};

void PrintTo(const Refusal& c, std::ostream* os)
{
    *os << c.message;
}

class RenderRefusesUniverse : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(RenderRefusesUniverse, WithStatus2AndOneLine)
{
    const Refusal& c = GetParam();
    const TempFolder output;
    std::vector<std::string> arguments;
    for (const auto& argument : c.arguments)
        arguments.push_back(argument == "OUT" ? (output / "x.wav").string()
                            : argument == "OUT.png" ? (output / "x.png").string()
                                                    : argument);
    const RunResult run = runRender(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "skyhum-render: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(output.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Universes, RenderRefusesUniverse,
    ::testing::Values(
        Refusal{{"--universe", "omega_b=0.04", "OUT"}, "--universe: omega_b = 0.04 is outside the box: 0.015 to 0.03"},
        Refusal{{"--universe", "H0=90", "OUT"}, "--universe: H0 = 90 is outside the box: 55 to 85 km/s/Mpc"},
        Refusal{{"--universe", "omega=0.02", "OUT"},
                "--universe: unknown parameter 'omega' in 'omega=0.02'; accepted: omega_b omega_cdm h H0 n_s "
                "ln10^{10}A_s A_s tau_reio N_ur N_eff, or in the textbook box Omega_Lambda Omega_k f_b Omega_m, and "
                "x=NAME:FROM:TO, y=NAME:FROM:TO"},
        Refusal{{"--universe", "Omega_k=0.3", "OUT"}, "--universe: Omega_k = 0.3 is outside the textbook box: -0.2 to 0.2"},
        Refusal{{"--universe", "Omega_Lambda=0.9 Omega_k=0.05", "OUT"},
                "--universe: 'Omega_Lambda=0.9' and 'Omega_k=0.05' leave Omega_m = 1 - Omega_Lambda - Omega_k = "
                "0.05, below the textbook box's least, 0.1"},
        Refusal{{"--universe", "h=0.7 Omega_k=0.1", "OUT"},
                "--universe: 'h=0.7' belongs to the ΛCDM box, 'Omega_k=0.1' to the textbook box: write a universe "
                "in one box's names"},
        Refusal{{"--universe", "h=0.7 H0=70", "OUT"}, "--universe: 'H0=70' sets h, which 'h=0.7' already sets: give each parameter once"},
        Refusal{{"--data", "sky", "--universe", "h=0.7", "OUT"},
                "--data and --universe each give the spectra to play: give one of them"},
        Refusal{{"--print-spectrum", "--universe", "x=h:0.6:0.7"},
                "--print-spectrum needs a --universe that is one point (no x= or y= axis)"},
        Refusal{{"--print-spectrum"}, "--print-spectrum needs a --universe that is one point (no x= or y= axis)"},
        Refusal{{"--universe", "h=0.7", "--config", "2", "OUT"},
                "--config cannot go with a --universe that is one point: it has no configurations or variants "
                "(give x=NAME:FROM:TO for a set)"},
        Refusal{{"--universe", "h=0.7", "--picture", "set", "OUT.png"},
                "--picture set shows a set's fifteen models, and a --universe that is one point has one (use "
                "--picture spectrum)"}));
} // namespace
