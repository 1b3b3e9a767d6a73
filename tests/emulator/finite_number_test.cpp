// The reading of a number in a universe's text, held to one table of cases.
// The file is built twice: against the desktop's reader (from_chars) and
// against the browser's (strtod behind a check of the form), so the two
// cannot come to read a text differently.
#include "core/finite_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace
{
struct Case
{
    std::string_view text;
    std::optional<double> value;
};

const Case cases[] = {
    {"0.7", 0.7},
    {"-3", -3.0},
    {"2.", 2.0},
    {".5", 0.5},
    {"1e-3", 1e-3},
    {"6.5E+1", 65.0},
    {"0.02237", 0.02237},
    // The nearest double, as a correctly rounding reader gives it.
    {"0.30000000000000004", 0.30000000000000004},
    {"", std::nullopt},
    {"-", std::nullopt},
    {".", std::nullopt},
    {"+0.7", std::nullopt},
    {" 0.7", std::nullopt},
    {"0.7 ", std::nullopt},
    {"0,7", std::nullopt},
    {"0.7x", std::nullopt},
    {"1e", std::nullopt},
    {"1e+", std::nullopt},
    {"0x1p-1", std::nullopt},
    {"nan", std::nullopt},
    {"inf", std::nullopt},
    {"-infinity", std::nullopt},
    {"1e400", std::nullopt},
};

TEST(FiniteNumber, ReadsTheDecimalFormOnlyAndFiniteValuesOnly)
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::optional<double> read = skyhum::core::finiteNumber(c.text);
        ASSERT_EQ(read.has_value(), c.value.has_value());
        if (c.value)
        {
            EXPECT_EQ(*read, *c.value);
        }
    }
}
} // namespace
