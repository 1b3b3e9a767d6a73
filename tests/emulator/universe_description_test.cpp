// Universes written as text: what is accepted reads as the values meant, in
// CLASS's units; what is refused says in one line what is wrong, naming the
// field as written; and a set's fifteen models lie along its axes in the
// order its models are stored. Both boxes: the names say which, and a text
// may not mix them.
#include "core/universe_description.h"
#include "core/universe_set.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace skyhum::core
{
namespace
{
using emulator::Parameters;
using emulator::parameterCount;

// Parameter indices in Parameters::values() order, named for the tables.
constexpr std::size_t omegaB = 0, omegaCdm = 1, h = 2, nS = 3, lnAs = 4, tauReio = 5, nUr = 6;

// Every expectation starts from this array, in the order of Parameters::values(), so a table row
// lists only what its text changes and the rest is checked against the library's own defaults.
std::array<double, parameterCount> defaults()
{
    return Parameters{}.values();
}

// ---------------------------------------------------------------- accepted

struct Accepted
{
    // Handed to parseUniverse as it stands, and put in the trace so that a failure names its row.
    const char* text;
    // Each pair is an index into the values() array and the number expected there: H0=70 is listed
    // as h with 0.7, not 70.
    std::vector<std::pair<std::size_t, double>> changed; // from the Planck defaults, in CLASS units
};

// Expected numbers are worked out by hand from the text: H0 is divided by 100, and A_s, in units
// of 1e-9, becomes ln(10 A_s), so A_s=2.1 must read as ln(21) = 3.0445. N_ur and N_eff both land
// in nUr with the number unchanged. The empty text changes nothing and so checks the defaults
// themselves.
const Accepted accepted[] = {
    {"", {}},
    {"omega_b=0.022", {{omegaB, 0.022}}},
    {"omega_cdm=0.12 n_s=0.97 tau_reio=0.06", {{omegaCdm, 0.12}, {nS, 0.97}, {tauReio, 0.06}}},
    {"h=0.7", {{h, 0.7}}},
    {"H0=70", {{h, 0.7}}},
    {"H0=55", {{h, 0.55}}},
    {"H0=85", {{h, 0.85}}},
    {"ln10^{10}A_s=3.1", {{lnAs, 3.1}}},
    {"A_s=2.1", {{lnAs, 3.044522437723423}}},       // ln(21)
    {"A_s=1.5", {{lnAs, 2.70805020110221}}},        // ln(15)
    {"N_ur=2", {{nUr, 2.0}}},
    {"N_eff=3.5", {{nUr, 3.5}}},
    {"ln10^{10}A_s=3.3000000000000003", {{lnAs, 3.3000000000000003}}}, // past the bound by rounding only
    {"omega_b=0.015 omega_cdm=0.17", {{omegaB, 0.015}, {omegaCdm, 0.17}}},
    {"omega_b=1.5e-2", {{omegaB, 0.015}}},
    // Spaces and tabs between fields, as a shell user may type them.
    {"  h=0.7 \t n_s=0.96  ", {{h, 0.7}, {nS, 0.96}}},
    {"N_eff=3 h=0.6 A_s=2.5 omega_b=0.03 omega_cdm=0.07 n_s=1.04 tau_reio=0.02",
     {{nUr, 3.0}, {h, 0.6}, {lnAs, 3.2188758248682006}, {omegaB, 0.03}, {omegaCdm, 0.07}, {nS, 1.04}, {tauReio, 0.02}}},
};

class AcceptedText : public ::testing::TestWithParam<Accepted>
{
};

TEST_P(AcceptedText, ReadsAsTheValuesMeant)
{
    const auto& row = GetParam();
    SCOPED_TRACE(row.text);
    const auto description = parseUniverse(row.text);
    EXPECT_TRUE(description.isPoint());
    EXPECT_FALSE(description.y.has_value());
    // Starts as the defaults and is then overwritten at the indices the row lists; an empty list
    // leaves it untouched.
    auto expected = defaults();
    for (const auto& [index, value] : row.changed)
        expected[index] = value;
    const auto read = description.point.lambdaCdm.values();
    // Compares all the parameters, not just the changed ones, so a field stored in the wrong slot
    // fails twice: where it went and where it is missing. The comparison allows four units in the
    // last place, since the division by 100 and the logarithm both round.
    for (std::size_t i = 0; i < parameterCount; ++i)
        EXPECT_DOUBLE_EQ(read[i], expected[i]) << emulator::parameterNames[i];
}

// No name generator is given, so cases are numbered by their place in the table, and inserting a
// row renumbers those after it; the trace tells which text failed.
INSTANTIATE_TEST_SUITE_P(UniverseDescription, AcceptedText, ::testing::ValuesIn(accepted));

// The textbook box: told by its names, what is not given the shipped model
// closest to ours, Omega_m in place of whichever of Omega_Lambda and Omega_k
// is not given (Omega_Lambda when neither is), each bound inclusive within
// the tolerance.
struct TextbookAccepted
{
    const char* text;
    // All three are spelled out in each row, including those the text leaves to the defaults 0.7,
    // 0.16 and 0.
    double omegaLambda, baryonFraction, omegaK;
};

// Omega_m is not stored; it is turned into the missing density. Omega_m=0.5 with Omega_k=0.1 gives
// Omega_Lambda = 1 - 0.5 - 0.1 = 0.4. Values a hair past a bound, such as Omega_Lambda=-1e-10, are
// accepted and must come back as written, not moved to the bound. Omega_Lambda=0.9 with
// Omega_k=1e-10 does the same to the bound on matter, leaving 1e-10 less than 0.1.
const TextbookAccepted textbookAccepted[] = {
    {"Omega_k=0.1", 0.7, 0.16, 0.1},
    {"Omega_Lambda=0.3 f_b=0.08", 0.3, 0.08, 0.0},
    {"Omega_m=0.3", 0.7, 0.16, 0.0},               // flat: it replaces Omega_Lambda
    {"Omega_m=0.5 Omega_k=0.1", 0.4, 0.16, 0.1},   // the one not given
    {"Omega_Lambda=0.5 Omega_m=0.4", 0.5, 0.16, 1.0 - 0.4 - 0.5},
    {"Omega_m=0.1", 0.9, 0.16, 0.0},               // matter's least
    {"Omega_Lambda=0.9", 0.9, 0.16, 0.0},          // Omega_m is 0.1 up to rounding
    {"Omega_Lambda=0.9 Omega_k=1e-10", 0.9, 0.16, 1e-10},
    {"Omega_Lambda=0 Omega_k=-0.2 f_b=0.3", 0.0, 0.3, -0.2},
    {"Omega_Lambda=-1e-10 f_b=0.3000000001", -1e-10, 0.3000000001, 0.0},
    {"\tf_b=0.05  Omega_k=0.2 ", 0.7, 0.05, 0.2},
};

TEST(UniverseDescription, TextbookTextsReadAsTheValuesMeant)
{
    for (const auto& row : textbookAccepted)
    {
        // All rows run in one test and the expectations don't stop the loop, so the trace is what
        // ties a failure to its row.
        SCOPED_TRACE(row.text);
        const auto description = parseUniverse(row.text);
        // No field states the box; it has to follow from the names used, even when only one is
        // given.
        EXPECT_EQ(description.box(), UniverseBox::textbook);
        EXPECT_TRUE(description.isPoint());
        EXPECT_DOUBLE_EQ(description.point.textbook.omegaLambda, row.omegaLambda);
        EXPECT_DOUBLE_EQ(description.point.textbook.baryonFraction, row.baryonFraction);
        EXPECT_DOUBLE_EQ(description.point.textbook.omegaK, row.omegaK);
    }
    // A text without names can't tell the box, so this fixes which one it falls to.
    EXPECT_EQ(parseUniverse("").box(), UniverseBox::lambdaCdm);
}

TEST(UniverseDescription, ValuesInClassUnitsAreUsedAsGivenNotSnappedToTheBox)
{
    // Needs exact equality: 3.3000000000000003 is the very next double above 3.3, so the looser
    // comparison used for the table would also pass if the value had been moved to the bound.
    EXPECT_EQ(parseUniverse("ln10^{10}A_s=3.3000000000000003").point.lambdaCdm.lnAs, 3.3000000000000003);
    // Inside the box by 1e-11, so this one shows that values near a bound are left alone too, not
    // only those past it.
    EXPECT_EQ(parseUniverse("h=0.55000000001").point.lambdaCdm.h, 0.55000000001);
    // Below the lower bound 0.015 by 1e-13: close enough to be accepted, and still kept as
    // written.
    EXPECT_EQ(parseUniverse("omega_b=0.0149999999999").point.lambdaCdm.omegaB, 0.0149999999999);
}

// ---------------------------------------------------------------- refused

struct Refused
{
    const char* text;
    // Matched as plain substrings, in no particular order, so the wording around them may change
    // freely. A longer entry pins a whole phrase, punctuation included.
    std::vector<std::string> words; // each must appear in the message
};

// The limits quoted for A_s are the bounds 2.7 and 3.3 of ln10^{10}A_s turned back: e^2.7 / 10 =
// 1.488 and e^3.3 / 10 = 2.711. A negative A_s has no logarithm but must still be refused as
// outside the box. For a set, matter is judged where the axes leave least of it:
// x=Omega_Lambda:0:0.9 with Omega_k=0.1 is refused for its far end, where 1 - 0.9 - 0.1 = 0,
// though its near end leaves 0.9.
const Refused refused[] = {
    // Outside the box, in the unit the value was written in.
    {"omega_b=0.04", {"omega_b", "0.04", "0.015", "0.03", "outside the box"}},
    {"H0=90", {"H0", "90", "55", "85", "km/s/Mpc", "outside the box"}},
    {"h=0.9", {"h = 0.9", "0.55", "0.85"}},
    {"A_s=3", {"A_s = 3", "1.488", "2.711", "outside the box", "(A_s in units of 1e-9)"}},
    {"A_s=1.4", {"A_s = 1.4", "1.488", "2.711"}},
    {"ln10^{10}A_s=3.3000001", {"ln10^{10}A_s", "3.3000001", "2.7", "3.3"}},
    {"N_eff=5", {"N_eff", "5", "1.5", "4.5"}},
    {"N_ur=1", {"N_ur", "1", "1.5", "4.5"}},
    {"tau_reio=-0.05", {"tau_reio", "-0.05", "0.02", "0.1"}},
    {"A_s=-2", {"A_s", "-2", "outside the box"}},
    // Unknown names, with the accepted ones listed.
    {"Omega_b=0.02", {"Omega_b", "omega_b", "omega_cdm", "H0", "A_s", "N_eff", "N_ur", "tau_reio"}},
    {"=0.7", {"unknown", "=0.7"}},
    {"z=3", {"unknown", "z=3"}},
    // One parameter given twice, under one name or two.
    {"h=0.7 h=0.7", {"h=0.7", "once"}},
    {"h=0.7 H0=70", {"h=0.7", "H0=70", "once"}},
    {"N_ur=3 N_eff=3", {"N_ur=3", "N_eff=3", "once"}},
    {"A_s=2 ln10^{10}A_s=3", {"A_s=2", "ln10^{10}A_s=3", "once"}},
    // Malformed fields.
    {"h0.7", {"h0.7", "no '='"}},
    {"h=", {"h=", "no value"}},
    {"h=0.7x", {"0.7x", "not a finite number"}},
    {"h=0,7", {"0,7", "not a finite number"}},
    {"h=nan", {"nan", "not a finite number"}},
    {"N_ur=inf", {"inf", "not a finite number"}},
    {"h=+0.7", {"+0.7", "not a finite number"}},
    {"h=0x1p-1", {"0x1p-1", "not a finite number"}},
    {"h=0.7=0.8", {"0.7=0.8", "not a finite number"}},
    // Axes.
    {"x=h:0.6", {"x=h:0.6", "NAME:FROM:TO"}},
    {"x=h:0.6:0.7:0.8", {"x=h:0.6:0.7:0.8", "NAME:FROM:TO"}},
    {"x=h", {"x=h", "NAME:FROM:TO"}},
    {"x=hubble:0.6:0.7", {"hubble", "unknown"}},
    {"x=h:0.6:0.9", {"h = 0.9", "0.55", "0.85"}},
    {"x=H0:50:70", {"H0 = 50", "55", "85", "km/s/Mpc"}},
    {"x=A_s:2:3", {"A_s = 3", "1.488", "2.711"}},
    {"x=h:0.6:abc", {"abc", "not a finite number"}},
    {"x=h::0.7", {"not a finite number"}},
    {"x=h:0.7:0.7", {"x=h:0.7:0.7", "itself"}},
    {"y=h:0.6:0.7", {"y=h:0.6:0.7", "needs an x"}},
    {"y=h:0.6:0.7 n_s=0.96", {"needs an x"}},
    {"x=h:0.6:0.7 h=0.7", {"x=h:0.6:0.7", "h=0.7", "once"}},
    {"H0=70 x=h:0.6:0.7", {"x=h:0.6:0.7", "H0=70", "once"}},
    {"x=h:0.6:0.7 y=H0:60:70", {"x=h:0.6:0.7", "y=H0:60:70", "once"}},
    {"x=N_ur:2:3 y=N_eff:2:3", {"x=N_ur:2:3", "y=N_eff:2:3", "once"}},
    {"x=h:0.6:0.7 x=n_s:0.9:1", {"x=h:0.6:0.7", "x=n_s:0.9:1", "twice"}},
    {"x=h:0.6:0.7 y=n_s:0.9:1 y=N_ur:2:3", {"y=n_s:0.9:1", "y=N_ur:2:3", "twice"}},
    // The textbook box: outside a range, in its own words.
    {"Omega_Lambda=0.95", {"Omega_Lambda = 0.95", "outside the textbook box", "0 to 0.9"}},
    {"Omega_Lambda=-0.01", {"Omega_Lambda = -0.01", "0 to 0.9"}},
    {"f_b=0.31", {"f_b = 0.31", "outside the textbook box", "0.05 to 0.3"}},
    {"Omega_k=-0.25", {"Omega_k = -0.25", "-0.2 to 0.2"}},
    {"x=f_b:0.04:0.2", {"f_b = 0.04", "0.05 to 0.3"}},
    // What the values leave for matter, naming where each came from.
    {"Omega_Lambda=0.9 Omega_k=0.05",
     {"'Omega_Lambda=0.9' and 'Omega_k=0.05' leave Omega_m = 1 - Omega_Lambda - Omega_k = 0.05, below the textbook "
      "box's least, 0.1"}},
    {"Omega_k=0.2 Omega_Lambda=0.75", {"'Omega_Lambda=0.75'", "'Omega_k=0.2'", "Omega_m", "= 0.05", "least, 0.1"}},
    {"Omega_Lambda=0.85 f_b=0.2 Omega_k=0.1", {"Omega_m", "= 0.05", "below"}},
    {"Omega_Lambda=0.9000001", {"Omega_Lambda = 0.9000001", "outside"}},
    {"x=Omega_Lambda:0:0.9 Omega_k=0.1",
     {"'x=Omega_Lambda:0:0.9' and 'Omega_k=0.1'", "Omega_m", "= 0 at Omega_Lambda = 0.9, Omega_k = 0.1", "least, 0.1"}},
    {"x=f_b:0.05:0.3 y=Omega_k:-0.2:0.2 Omega_Lambda=0.8",
     {"'Omega_Lambda=0.8' and 'y=Omega_k:-0.2:0.2'", "at Omega_Lambda = 0.8, Omega_k = 0.2"}},
    {"x=Omega_k:-0.2:0.2 Omega_Lambda=0.8", {"'Omega_Lambda=0.8'", "'x=Omega_k:-0.2:0.2'", "least"}},
    {"x=Omega_Lambda:0:0.9 y=Omega_k:0:0.1", {"Omega_m", "at Omega_Lambda = 0.9, Omega_k = 0.1"}},
    // Omega_m: its least, what it leaves, and where it has no place.
    {"Omega_m=0.05", {"Omega_m = 0.05", "below the textbook box's least, 0.1"}},
    {"Omega_m=1.5", {"'Omega_m=1.5' leaves Omega_Lambda = 1 - Omega_m - Omega_k = -0.5", "0 to 0.9"}},
    {"Omega_m=0.5 Omega_Lambda=0.8", {"'Omega_m=0.5' leaves Omega_k = 1 - Omega_m - Omega_Lambda = -0.3", "-0.2 to 0.2"}},
    {"Omega_m=0.3 Omega_Lambda=0.7 Omega_k=0",
     {"'Omega_m=0.3'", "'Omega_Lambda=0.7'", "'Omega_k=0'", "give two of the three"}},
    {"Omega_m=0.3 Omega_m=0.3", {"'Omega_m=0.3' sets Omega_m", "once"}},
    {"Omega_m=0.3 x=Omega_Lambda:0:0.5", {"'Omega_m=0.3'", "'x=Omega_Lambda:0:0.5'", "Omega_k would vary"}},
    {"x=Omega_m:0.1:0.5", {"x=Omega_m:0.1:0.5", "follows from Omega_Lambda and Omega_k"}},
    {"Omega_k=0.1 Omega_k=0", {"'Omega_k=0' sets Omega_k", "'Omega_k=0.1'", "once"}},
    {"Omega_Lambda=abc", {"abc", "not a finite number"}},
    {"Omega_lambda=0.7", {"unknown", "Omega_lambda", "Omega_Lambda Omega_k f_b Omega_m", "omega_b"}},
    // The two boxes' names in one text.
    {"h=0.7 Omega_k=0.1", {"'h=0.7' belongs to the ΛCDM box, 'Omega_k=0.1' to the textbook box"}},
    {"x=omega_b:0.015:0.03 f_b=0.2 n_s=0.96",
     {"'x=omega_b:0.015:0.03' and 'n_s=0.96' belong to the ΛCDM box, 'f_b=0.2' to the textbook box",
      "one box's names"}},
    {"x=Omega_k:-0.1:0.1 y=h:0.6:0.7 Omega_m=0.3",
     {"'y=h:0.6:0.7' belongs to the ΛCDM box", "'x=Omega_k:-0.1:0.1' and 'Omega_m=0.3' to the textbook box"}},
};

class RefusedText : public ::testing::TestWithParam<Refused>
{
};

TEST_P(RefusedText, SaysWhatIsWrongInOneLine)
{
    const auto& row = GetParam();
    SCOPED_TRACE(row.text);
    // Caught by hand because the message itself is under test. An exception of another type is not
    // caught here, and GoogleTest reports it as a failure.
    try
    {
        parseUniverse(row.text);
        // Reached only when parseUniverse returns, that is, when a text that should be refused was
        // accepted.
        ADD_FAILURE() << "accepted '" << row.text << "'";
    }
    catch (const UniverseError& error)
    {
        const std::string message = error.what();
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // Checks each word separately and carries on after a miss, so one run lists everything the
        // message lacks.
        for (const auto& word : row.words)
            EXPECT_NE(message.find(word), std::string::npos) << "'" << word << "' missing from: " << message;
    }
}

INSTANTIATE_TEST_SUITE_P(UniverseDescription, RefusedText, ::testing::ValuesIn(refused));

// ---------------------------------------------------------------- sets

TEST(UniverseDescription, AnAxisIsStoredInClassUnitsAndMakesASet)
{
    // The x axis runs downwards, from 80 to 60. The ends must keep that order, not be sorted,
    // because it decides which configuration comes first.
    const auto description = parseUniverse("x=H0:80:60 y=A_s:1.5:2.5 n_s=0.95");
    EXPECT_FALSE(description.isPoint());
    // Stops the test here if an axis is missing, since the lines below dereference both optionals.
    ASSERT_TRUE(description.x && description.y);
    EXPECT_EQ(description.x->parameter, h);
    EXPECT_DOUBLE_EQ(description.x->from, 0.8);
    EXPECT_DOUBLE_EQ(description.x->to, 0.6);
    EXPECT_EQ(description.y->parameter, lnAs);
    // ln(15), from A_s=1.5; the end below is ln(25), from 2.5.
    EXPECT_DOUBLE_EQ(description.y->from, 2.70805020110221);
    EXPECT_DOUBLE_EQ(description.y->to, 3.2188758248682006);
    // A field given beside the axes goes into the point, which supplies whatever the axes don't
    // vary.
    EXPECT_DOUBLE_EQ(description.point.lambdaCdm.nS, 0.95);
}

TEST(UniverseDescription, AxesReachTheBoxBoundsInEveryUnit)
{
    // These are the rounded limits that the refusal of A_s quotes, so a user can type them back.
    // Both fall just inside: ln(14.88) is about 2.70002 and ln(27.11) about 3.2999.
    EXPECT_NO_THROW(parseUniverse("x=A_s:1.488:2.711"));
    EXPECT_NO_THROW(parseUniverse("x=H0:55:85"));
    // An axis end gets the same allowance for rounding as a single value, here at the start of a
    // downward axis.
    EXPECT_NO_THROW(parseUniverse("x=ln10^{10}A_s:3.3000000000000003:2.7"));
}

struct SetCase
{
    const char* text;
    // In CLASS units, like the y values below, and in the order of the axis, so they fall when the
    // axis is written downwards.
    std::array<double, setConfigurations> xValues; // configurations 1..5
    std::array<double, setVariants> yValues;       // variants 0..2; ignored without y
    std::size_t xParameter;
    std::optional<std::size_t> yParameter;
    // Holds only what the text sets outside its axes; other parameters are expected at their
    // defaults.
    std::vector<std::pair<std::size_t, double>> fixed; // point values every model keeps
};

// Steps are even in the stored unit. From 0.015 to 0.03 the step is 0.015 / 4 = 0.00375. For A_s
// from 1.5 to 2.5 the middle is the mean of ln(15) and ln(25), 2.9635, which is A_s = 1.936 and
// not 2. The last row writes y before x: the order of the fields must not matter.
const SetCase sets[] = {
    {"x=omega_b:0.015:0.03 h=0.7",
     {0.015, 0.01875, 0.0225, 0.02625, 0.03},
     {},
     omegaB,
     std::nullopt,
     {{h, 0.7}}},
    {"x=H0:80:60 y=A_s:1.5:2.5 n_s=0.95",
     {0.8, 0.75, 0.7, 0.65, 0.6},
     {2.70805020110221, 2.9634630129852053, 3.2188758248682006}, // middle in ln10^{10}A_s
     h,
     lnAs,
     {{nS, 0.95}}},
    {"y=N_eff:4.5:1.5 x=tau_reio:0.02:0.1",
     {0.02, 0.04, 0.06, 0.08, 0.1},
     {4.5, 3.0, 1.5},
     tauReio,
     nUr,
     {}},
};

class SetPoints : public ::testing::TestWithParam<SetCase>
{
};

TEST_P(SetPoints, FiveConfigurationsTimesThreeVariantsInModelOrder)
{
    const auto& row = GetParam();
    SCOPED_TRACE(row.text);
    const auto points = setPoints(parseUniverse(row.text));
    auto expected = defaults();
    // Fixed values go in before the axis values. The two never compete for a slot, because a
    // parameter given both ways is refused.
    for (const auto& [index, value] : row.fixed)
        expected[index] = value;
    for (std::size_t model = 0; model < points.size(); ++model)
    {
        // Model order: configuration changes every three models, the variant every model.
        auto expectedHere = expected;
        // Integer division picks the configuration and the remainder the variant: model 7 has 7 /
        // 3 = 2 and 7 % 3 = 1, the third x value with the middle y value.
        expectedHere[row.xParameter] = row.xValues[model / 3];
        // Without a y axis the variant changes nothing, so the three models of a configuration are
        // expected to be equal.
        if (row.yParameter)
            expectedHere[*row.yParameter] = row.yValues[model % 3];
        const auto values = points[model].lambdaCdm.values();
        for (std::size_t i = 0; i < parameterCount; ++i)
            EXPECT_DOUBLE_EQ(values[i], expectedHere[i]) << "model " << model << ", " << emulator::parameterNames[i];
    }
}

INSTANTIATE_TEST_SUITE_P(UniverseDescription, SetPoints, ::testing::ValuesIn(sets));

// The shipped set made continuous: its axes' ends are the shipped set's,
// five equal steps of Ω_Λ, three of f_b, in flat space.
TEST(UniverseDescription, TheShippedSetsAxesMakeATextbookSet)
{
    const auto points = setPoints(parseUniverse("x=Omega_Lambda:0:0.9 y=f_b:0.08:0.24"));
    // Four steps of 0.9 / 4 = 0.225 between the five values; f_b below takes two steps of 0.08.
    const double omegaLambda[] = {0.0, 0.225, 0.45, 0.675, 0.9};
    const double baryonFraction[] = {0.08, 0.16, 0.24};
    // Configurations count from 1 and variants from 0, as setModelIndex takes them, hence the c -
    // 1 when reading the table above.
    for (int c = 1; c <= setConfigurations; c++)
        for (int v = 0; v < setVariants; v++)
        {
            const UniversePoint& point = points[setModelIndex(c, v)];
            EXPECT_EQ(point.box, UniverseBox::textbook);
            EXPECT_DOUBLE_EQ(point.textbook.omegaLambda, omegaLambda[c - 1]) << c;
            EXPECT_DOUBLE_EQ(point.textbook.baryonFraction, baryonFraction[v]) << v;
            // Exact, because nothing is computed: the text doesn't name Omega_k, so it must stay
            // at the default 0 in every model.
            EXPECT_EQ(point.textbook.omegaK, 0.0);
        }
    // Exact where the loop allows for rounding: the last configuration has to be the end as
    // written, not the result of adding up steps.
    EXPECT_EQ(points[setModelIndex(5, 2)].textbook.omegaLambda, 0.9);
}

// Interpolating as from + t * (to - from) may miss the far end by a last bit even at t = 1, so
// both ends are compared exactly, on a rising axis and a falling one.
TEST(UniverseDescription, AnAxisEndsExactlyOnTheValuesWritten)
{
    const auto points = setPoints(parseUniverse("x=omega_b:0.0151:0.0297 y=n_s:1.03:0.881"));
    EXPECT_EQ(points[setModelIndex(1, 0)].lambdaCdm.omegaB, 0.0151);
    EXPECT_EQ(points[setModelIndex(5, 0)].lambdaCdm.omegaB, 0.0297);
    EXPECT_EQ(points[setModelIndex(1, 0)].lambdaCdm.nS, 1.03);
    // Variant 2 is the far end of the y axis, here the smaller number since the axis falls.
    EXPECT_EQ(points[setModelIndex(1, 2)].lambdaCdm.nS, 0.881);
}

// The four values fix the index as 3 * (configuration - 1) + variant: the first model, the last
// variant of configuration 1, the step to configuration 2, and the last of the fifteen, 3 * 4 + 2
// = 14.
TEST(UniverseDescription, ModelIndexIsConfigurationMajor)
{
    EXPECT_EQ(setModelIndex(1, 0), 0u);
    EXPECT_EQ(setModelIndex(1, 2), 2u);
    EXPECT_EQ(setModelIndex(2, 0), 3u);
    EXPECT_EQ(setModelIndex(5, 2), 14u);
}

// A text without axes still gives a full set, with the same point in every place, so setPoints can
// be called without asking isPoint first.
TEST(UniverseDescription, APointIsEveryModelOfItsSet)
{
    const auto description = parseUniverse("h=0.7");
    for (const auto& point : setPoints(description))
        EXPECT_EQ(point, description.point);
}

} // namespace
} // namespace skyhum::core
