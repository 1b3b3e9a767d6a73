// The shortest text of a number, held to one table of cases and to a
// sweep of values read back. Built twice, like the reader of numbers:
// against to_chars (the desktop's) and the browser's twin.
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
struct Case
{
    double value;
    const char* text;
};

// Plain or with an exponent, whichever is shorter, plain on a tie.
const Case cases[] = {
    {0.02237, "0.02237"}, {67.0, "67"}, {3.044, "3.044"}, {1e-9, "1e-09"}, {0.0001, "1e-04"},
    {0.001, "0.001"},     {100000.0, "1e+05"}, {10000.0, "10000"}, {123456.0, "123456"}, {-2.5, "-2.5"},
    {0.0, "0"},           {-0.0, "-0"},  {1e22, "1e+22"}, {1.5e300, "1.5e+300"}, {0.1 + 0.2, "0.30000000000000004"},
    {2.0989, "2.0989"},   {std::numeric_limits<double>::infinity(), "inf"},
};

TEST(NumberText, WritesTheShortestTextLaidOutAsToCharsLaysItOut)
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(skyhum::core::shortestText(c.value), c.text);
    }
}

TEST(NumberText, EveryTextReadsBackAsItsValue)
{
    for (int i = -320; i <= 308; i += 7)
        for (const double mantissa : {1.0, 1.2345678901234567, 9.99, 3.0 / 7.0})
        {
            const double value = mantissa * std::pow(10.0, i);
            const std::string text = skyhum::core::shortestText(value);
            EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        }
}
} // namespace
