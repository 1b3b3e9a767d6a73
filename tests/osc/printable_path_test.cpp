// The OSC error line's path: text as it is, everything a terminal would act
// on (or cannot show) as \xHH, long paths cut.
#include "osc/printable_path.h"

#include <gtest/gtest.h>

#include <string>

using skyhum::osc::printablePath;
using skyhum::osc::printablePathLength;

TEST(PrintablePath, EscapesWhatATerminalWouldActOn)
{
    const struct
    {
        std::string path;
        std::string printed;
    } cases[] = {
        {"omegaB_DM", "omegaB_DM"},
        {"/skyhum/state", "/skyhum/state"},
        {"", ""},
        {"/ciel/\xc3\xa9toile \xe2\x9c\x93 \xf0\x9f\x8c\x8c", "/ciel/\xc3\xa9toile \xe2\x9c\x93 \xf0\x9f\x8c\x8c"},
        {"a\x1b]0;owned\x07z", "a\\x1b]0;owned\\x07z"},
        {"\x1b[2J\x1b[H$ ", "\\x1b[2J\\x1b[H$ "},
        {"line\nfeed\rtab\t", "line\\x0afeed\\x0dtab\\x09"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b" "31m", "c1 \\xc2\\x9b31m"},      // CSI as a UTF-8 C1 character
        {"\xff\xfe", "\\xff\\xfe"},                       // never valid in UTF-8
        {"\xc0\xaf", "\\xc0\\xaf"},                       // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},              // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},     // above U+10FFFF
        {"cut \xe2\x82", "cut \\xe2\\x82"},               // a sequence cut short
        {"\xe2\x82(", "\\xe2\\x82("},                     // a sequence broken off
    };
    for (const auto& c : cases)
        EXPECT_EQ(printablePath(c.path.c_str()), c.printed) << c.path;
}

TEST(PrintablePath, CutsLongPathsWithAMark)
{
    const std::string full(printablePathLength, 'a');
    EXPECT_EQ(printablePath(full.c_str()), full);
    EXPECT_EQ(printablePath((full + "b").c_str()), full + "[...]");

    // Characters, not bytes, count: 200 two-byte letters fit whole.
    std::string letters;
    for (std::size_t i = 0; i < printablePathLength; i++)
        letters += "\xc3\xa9";
    EXPECT_EQ(printablePath(letters.c_str()), letters);
    EXPECT_EQ(printablePath((letters + "\xc3\xa9").c_str()), letters + "[...]");

    // A packet-sized path of escapes stays one short line.
    const std::string hostile(65000, '\x1b');
    const std::string printed = printablePath(hostile.c_str());
    EXPECT_EQ(printed.size(), printablePathLength * 4 + 5);
    EXPECT_EQ(printed.substr(0, 8), "\\x1b\\x1b");
    EXPECT_EQ(printed.find('\x1b'), std::string::npos);
}
