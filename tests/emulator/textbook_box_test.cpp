// The textbook box: each value on its bounds (give or take rounding),
// including Ω_m's, is inside; just past them or not a number is refused, by
// the check and by the emulator, with one line that names the field as the
// box writes it and the bound it breaks.
#include "core/shipped_weights.h"

#include "emulator/textbook_box.h"
#include "emulator/textbook_emulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace skyhum::emulator::testing
{
namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double justPast = 2.0 * boxTolerance;
constexpr double byRounding = 0.5 * boxTolerance;

struct BoxCase
{
    const char* name;
    TextbookParameters parameters;  // Ω_Λ, f_b, Ω_k
    const char* refusal;            // what the line says; empty when inside
};

const BoxCase boxCases[] = {
    {"default", {}, ""},
    {"shipped_edge_of_matter", {0.9, 0.08, 0.0}, ""},
    {"open_corner", {0.7, 0.30, 0.2}, ""},
    {"closed_corner", {0.0, 0.05, -0.2}, ""},
    {"lambda_zero_by_rounding", {-byRounding, 0.16, 0.0}, ""},
    {"matter_least_by_rounding", {0.9 + byRounding, 0.16, 0.0}, ""},
    {"lambda_below", {-justPast, 0.16, 0.0}, "Omega_Lambda = -2e-09 lies outside the textbook box [0, 0.9]"},
    {"lambda_above", {0.9 + justPast, 0.16, -0.1}, "Omega_Lambda = 0.900000002 lies outside"},
    {"baryons_below", {0.7, 0.05 - justPast, 0.0}, "f_b = 0.049999998 lies outside the textbook box [0.05, 0.3]"},
    {"baryons_above", {0.7, 0.3 + justPast, 0.0}, "f_b = 0.300000002 lies outside"},
    {"curvature_below", {0.7, 0.16, -0.2 - justPast}, "Omega_k = -0.200000002 lies outside the textbook box [-0.2, 0.2]"},
    {"curvature_above", {0.5, 0.16, 0.2 + justPast}, "Omega_k = 0.200000002 lies outside"},
    {"too_little_matter", {0.8, 0.16, 0.15}, "Omega_m = 1 - Omega_Lambda - Omega_k = 0.05 lies below the textbook box's 0.1"},
    {"lambda_not_a_number", {nan, 0.16, 0.0}, "Omega_Lambda = nan lies outside"},
    {"curvature_not_a_number", {0.7, 0.16, nan}, "Omega_k = nan lies outside"},
};

class TextbookBoxCases : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(TextbookBoxCases, AreInsideOrRefusedWithOneLine)
{
    const auto& point = GetParam();
    const std::string reason = whyOutsideTextbookBox(point.parameters);
    EXPECT_EQ(insideTextbookBox(point.parameters), std::string(point.refusal).empty());
    EXPECT_EQ(reason.find('\n'), std::string::npos);
    EXPECT_EQ(reason.rfind(point.refusal, 0), 0u) << reason;
    if (!reason.empty())
    {
        static TextbookEmulator emulator(core::shippedTextbookWeights());
        EXPECT_THROW(emulator.spectrum(point.parameters), OutsideBoxError);
    }
}

INSTANTIATE_TEST_SUITE_P(Emulator, TextbookBoxCases, ::testing::ValuesIn(boxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the box may be asked about, the emulator answers: every corner the
// bounds allow, with a spectrum that is positive and finite everywhere.
TEST(TextbookBox, EveryCornerHasASpectrum)
{
    TextbookEmulator emulator(core::shippedTextbookWeights());
    for (double omegaLambda : {textbookBox[0].lower, textbookBox[0].upper})
        for (double baryons : {textbookBox[1].lower, textbookBox[1].upper})
            for (double curvature : {textbookBox[2].lower, textbookBox[2].upper,
                                     1.0 - textbookLeastMatter - omegaLambda})
            {
                const TextbookParameters point{omegaLambda, baryons, curvature};
                if (!insideTextbookBox(point))
                    continue;
                for (double value : emulator.spectrum(point))
                    ASSERT_TRUE(std::isfinite(value) && value > 0.0)
                        << omegaLambda << ", " << baryons << ", " << curvature;
            }
}
} // namespace
} // namespace skyhum::emulator::testing
