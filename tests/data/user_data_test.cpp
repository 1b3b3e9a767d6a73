// Trusting users' data: archive tables read as they are (binned, headers
// without '#', a byte-order mark), one value limit in every format, files
// over the size limit refused whole, manifest faults placed on their line,
// texts escaped for the terminal, a model far louder than the others
// warned of, and the shipped sets found by name.
#include "data/cl_formats.h"
#include "data/data_set.h"
#include "data/set_listing.h"
#include "data/printable_text.h"
#include "data/shipped_sets.h"
#include "set_builder.h"
#include "support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>

namespace
{
using namespace skyhum::data;
using namespace data_test;
using skyhum_test::TempFolder;

const std::filesystem::path binnedPlanck =
    std::filesystem::path(SKYHUM_PLANCK_DIR) / "planck-2018-tt-binned.txt";

// The message of the DataSetError loading `folder` throws; fails if none.
std::string refusal(const std::filesystem::path& folder)
{
    try
    {
        loadDataSet(folder);
    }
    catch (const DataSetError& error)
    {
        return error.what();
    }
    ADD_FAILURE() << "the set was accepted";
    return {};
}

// The Planck binned table: refused with a hint until declared binned, then
// its bin centres interpolated linearly onto the whole multipoles between
// the first (47.71) and the last.
TEST(ArchiveTables, BinnedPlanckTableReadsOnlyWhenDeclaredBinned)
{
    const TempFolder folder;
    writeSet(folder.path());
    std::filesystem::copy_file(binnedPlanck, folder.path() / "binned.txt");
    writeText(folder.path() / manifestName, R"({"files": {"conf2_med": "binned.txt"}})");
    const std::string message = refusal(folder.path());
    EXPECT_EQ(message.rfind((folder.path() / "binned.txt").string() + ":2: the multipole '4.77112240e+01' is not a whole number", 0), 0u) << message;
    EXPECT_NE(message.find("\"binned\": true"), std::string::npos) << message;

    writeText(folder.path() / manifestName, R"({"files": {"conf2_med": {"file": "binned.txt", "binned": true, "measured": true}}})");
    const DataSet set = loadDataSet(folder.path());
    const DataSetFile& file = set.files[4];
    EXPECT_TRUE(file.binned);
    EXPECT_EQ(file.lowest, 48);
    EXPECT_EQ(file.highest, 2499) << "the last bin's centre is 2499.9 or below";
    EXPECT_EQ(file.values[47], 0.0);
    // Between the first two centres, (47.711224, 1479.33552) and (76.4716065, 2034.96833).
    const double at48 = 1479.33552 + (2034.96833 - 1479.33552) * (48 - 47.711224) / (76.4716065 - 47.711224);
    EXPECT_NEAR(file.values[48], at48, 1e-9);
    EXPECT_NEAR(file.values[76], 1479.33552 + (2034.96833 - 1479.33552) * (76 - 47.711224) / (76.4716065 - 47.711224), 1e-9);
    EXPECT_EQ(file.values[file.highest + 1], 0.0);
}

// The Planck best-fit theory file names its columns "L TT TE ..." without
// '#': it is CAMB's layout, found as such, its columns chosen by name.
TEST(ArchiveTables, HeaderWithoutHashIsReadByItsNames)
{
    const std::string theory = fileText(std::filesystem::path(SKYHUM_SKY_DIR) /
                                        "planck-2018-best-fit-lcdm.txt");
    const auto format = detectFormat(std::string_view(theory).substr(0, 8192));
    ASSERT_TRUE(format.has_value());
    EXPECT_EQ(*format, SpectrumFormat::Camb);
    const SpectrumRead tt = readSpectrum(*format, theory, "");
    EXPECT_EQ(tt.lowest, 2);
    EXPECT_EQ(tt.highest, 2508);
    EXPECT_DOUBLE_EQ(tt.values[2], 0.101673E+04);
    EXPECT_DOUBLE_EQ(readSpectrum(*format, theory, "EE").values[2], 0.308827E-01);
}

// A byte-order mark before the first line is no part of it, in every format.
TEST(ArchiveTables, ByteOrderMarkIsSkipped)
{
    const TempFolder folder;
    const std::string bom = "\xEF\xBB\xBF";
    const std::string camb = "#    L    TT    EE\n    2  1000.0  1.0\n    3  900.0  1.0\n";
    const std::string classFile = "# 1:l 2:TT\n 2 1.0e-10\n 3 2.0e-10\n";
    writeSet(folder.path(), {bom + table(2, {1000.0, 900.0}), bom + camb, bom + classFile});
    const DataSet set = loadDataSet(folder.path());
    EXPECT_EQ(set.files[0].format, SpectrumFormat::Table);
    EXPECT_EQ(set.files[1].format, SpectrumFormat::Camb);
    EXPECT_EQ(set.files[2].format, SpectrumFormat::Class);
    EXPECT_EQ(set.files[0].values[3], 900.0);
    EXPECT_EQ(set.files[1].values[3], 900.0);
    EXPECT_NEAR(set.files[2].values[3], 2.0e-10 * 2.7255e6 * 2.7255e6, 1e-6);
}

// One limit, 1e20 μK² once converted, in every format and unit: the file's
// first value over it is named by line; values at the limit are played.
struct LimitCase
{
    const char* what;
    std::string text;
    std::string manifestEntry; // for conf3_med; empty: none
    int line;                  // of the first value over the limit; 0: accepted
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.what;
}

class ValueLimit : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(ValueLimit, IsTheSameInEveryFormat)
{
    const LimitCase& c = GetParam();
    const TempFolder folder;
    writeSet(folder.path());
    writeText(folder.path() / "conf3_med.dat", c.text);
    if (!c.manifestEntry.empty())
        writeText(folder.path() / manifestName, "{\"files\": {\"conf3_med\": " + c.manifestEntry + "}}");
    if (c.line == 0)
    {
        const DataSet set = loadDataSet(folder.path());
        double largest = 0.0;
        for (const double value : set.files[7].values)
            largest = std::max(largest, std::fabs(value));
        EXPECT_GT(largest, 1e19);
        EXPECT_LE(largest, 1e20);
        return;
    }
    const std::string message = refusal(folder.path());
    const std::string where = (folder.path() / "conf3_med.dat").string() + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(message.rfind(where, 0), 0u) << message;
    EXPECT_NE(message.find("too large to sound (at most 1e20 μK²"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ValueLimit,
    ::testing::Values(
        LimitCase{"table at the limit", "2 1e20\n3 -1e20\n", "", 0},
        LimitCase{"table", "2 1000\n3 1e30\n4 3.5e38\n", "", 2},
        LimitCase{"table, negative", "2 1000\n3 -2e20\n", "", 2},
        LimitCase{"CAMB", "#    L    TT    EE\n    2  1000.0  1.0\n    3  1.1e20  1.0\n", "", 3},
        LimitCase{"CLASS dimensionless", "# 1:l 2:TT\n 2 1.0e-10\n 3 2.0e7\n", "", 3},
        LimitCase{"K2 declared", "2 1000\n3 1e9\n", R"({"file": "conf3_med.dat", "unit": "K2"})", 2},
        LimitCase{"binned", "# l TT\n2.5 1000\n3.5 1e21\n", R"({"file": "conf3_med.dat", "binned": true})", 3},
        LimitCase{"fixed-column",
                  "      0 0.0000000E+00  0.0000000E+00  0.0000000E+00\n"
                  "      1 0.1000000E+31  0.0000000E+00  0.0000000E+00\n",
                  "", 2}));

// A file over 64 MiB is refused whole, in one line, before it is read; one
// of exactly 64 MiB is read.
TEST(SizeLimit, AFileOverSixtyFourMebibytesIsRefusedWhole)
{
    const TempFolder folder;
    writeSet(folder.path());
    const size_t limit = size_t{64} << 20;
    std::string text = table(2, {1000.0, 900.0});
    text += "#" + std::string(limit - text.size() - 2, ' ') + "\n";
    ASSERT_EQ(text.size(), limit);
    writeText(folder.path() / "conf4_min.dat", text);
    EXPECT_EQ(loadDataSet(folder.path()).files[9].values[3], 900.0);

    writeText(folder.path() / "conf4_min.dat", text + "4 800.0\n");
    EXPECT_EQ(refusal(folder.path()),
              (folder.path() / "conf4_min.dat").string() +
                  ": larger than 64 MiB, which no spectrum up to l = 2998 needs; the file is not read");
}

// Manifest faults name the line of the key they concern.
struct ManifestCase
{
    const char* what;
    std::string text;
    int line;
    std::string message;
};

void PrintTo(const ManifestCase& c, std::ostream* os)
{
    *os << c.what;
}

class ManifestLines : public ::testing::TestWithParam<ManifestCase>
{
};

TEST_P(ManifestLines, NameTheLineOfTheFault)
{
    const ManifestCase& c = GetParam();
    const TempFolder folder;
    writeSet(folder.path());
    writeText(folder.path() / manifestName, c.text);
    EXPECT_EQ(refusal(folder.path()),
              (folder.path() / manifestName).string() + ":" + std::to_string(c.line) + ": " + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ManifestLines,
    ::testing::Values(
        ManifestCase{"name not a text", "{\n  \"T_cmb\": 2.7,\n  \"name\": 7\n}\n", 3, "\"name\" must be a text"},
        ManifestCase{"unknown key", "{\n  \"name\": \"x\",\n\n  \"colour\": \"red\"\n}\n", 4, "unknown key \"colour\""},
        ManifestCase{"unit in a slot",
                     "{\n  \"files\": {\n    \"conf1_min\": \"a.dat\",\n    \"conf1_med\": {\n      \"file\": \"b.dat\",\n"
                     "      \"unit\": \"mK2\"\n    }\n  }\n}\n",
                     6, "\"files\" entry \"conf1_med\": \"unit\" must be \"uK2\", \"K2\" or \"dimensionless\""},
        ManifestCase{"label not a text", "{\"files\": {\n\"conf2_med\": {\"file\": \"a.txt\",\n \"label\": 7}}}", 3,
                     "\"files\" entry \"conf2_med\": \"label\" must be a text"},
        ManifestCase{"empty label", "{\"files\": {\"conf1_max\": {\"label\": \"\"}}}", 1,
                     "\"files\" entry \"conf1_max\": \"label\" is empty"},
        ManifestCase{"measured not a flag", "{\"files\": {\n\"conf2_max\": {\"measured\": \"yes\"}}}", 2,
                     "\"files\" entry \"conf2_max\": \"measured\" must be true or false"},
        ManifestCase{"NUL in a label",
                     "{\n  \"configurations\": [\"a\", \"b\", \"c\", \"d\", \"e\"],\n  \"variants\": [\"x\", \"y\\u0000z\", \"w\"]\n}\n",
                     3, "each entry of \"variants\" holds a NUL character (\\u0000)"},
        ManifestCase{"number beyond a double", "{\n  \"name\": \"x\",\n  \"T_cmb\": 2e999\n}\n", 3,
                     "a number too large to be read"}));

// Labels, names and file names reach the terminal escaped: a line feed
// cannot add rows to --list, an escape sequence cannot act.
TEST(Printing, ListingEscapesWhatATerminalWouldActOn)
{
    const TempFolder folder;
    writeSet(folder.path());
    writeText(folder.path() / "tab\there.dat", table(2, {1.0}));
    writeText(folder.path() / manifestName, R"({"name": "evil\u001b]0;owned\u0007",
      "configurations": ["one\nconf9_max  fake row", "b", "c", "d", "e"],
      "files": {"conf2_min": "tab\there.dat"}})");
    const std::vector<std::string> lines = listingLines(loadDataSet(folder.path()));
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0].rfind("set: evil\\x1b]0;owned\\x07 (", 0), 0u) << lines[0];
    EXPECT_NE(lines[2].find("one\\x0aconf9_max  fake row"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[5].rfind("conf2_min  tab\\x09here.dat ", 0), 0u) << lines[5];
    for (const auto& line : lines)
        EXPECT_EQ(printableText(line), line);
}

// Columns stay aligned past the widths the listing starts with.
TEST(Printing, ListingColumnsStayAlignedForLongNames)
{
    const TempFolder folder;
    writeSet(folder.path());
    const std::string longName = "a_file_name_of_forty_characters_long.dat";
    writeText(folder.path() / longName, table(2, {1.0}));
    writeText(folder.path() / manifestName, "{\"files\": {\"conf3_max\": \"" + longName + "\"}}");
    const std::vector<std::string> lines = listingLines(loadDataSet(folder.path()));
    const size_t formatColumn = lines[1].find("format");
    for (size_t i = 2; i < lines.size(); i++)
        EXPECT_EQ(lines[i].find(" table "), formatColumn - 1) << lines[i];
    EXPECT_EQ(lines[10].find(longName), 11u) << lines[10];
}

// One model declared in K² but written in μK² is 1e12 times louder than the
// others; one read as μK² but written dimensionless is 1e-10 times as loud.
TEST(Loudness, AModelFarLouderOrQuieterThanTheOthersIsWarnedOf)
{
    const TempFolder folder;
    std::vector<std::string> files(15, table(2, {5000.0, 4000.0}));
    files[3] = table(2, {5.0e-10, 4.0e-10});
    writeSet(folder.path(), files);
    writeText(folder.path() / manifestName, R"({"files": {"conf1_med": {"file": "conf1_med.dat", "unit": "K2"}}})");
    const DataSet set = loadDataSet(folder.path());
    EXPECT_EQ(set.warnings, (std::vector<std::string>{
                                "conf1_med is 1e12 times louder than the others: a unit mix-up?",
                                "conf2_min is 1e13 times quieter than the others: a unit mix-up?"}));

    // Within a factor of 100 either way, nothing is said.
    std::vector<std::string> near(15, table(2, {5000.0}));
    near[0] = table(2, {5000.0 * 99});
    near[1] = table(2, {5000.0 / 99});
    const TempFolder quiet;
    writeSet(quiet.path(), near);
    EXPECT_TRUE(loadDataSet(quiet.path()).warnings.empty());
}

// The shipped sets, beside CMB_Data next to the test programs as next to
// the programs: found by name; a folder of that name wins; an unknown name
// is one line.
TEST(ShippedSets, AreFoundByNameAndAFolderWins)
{
    const auto sets = shippedSets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].name, "default");
    EXPECT_EQ(sets[0].folder.filename(), "CMB_Data");
    EXPECT_EQ(sets[0].title, "Skyhum's fifteen flat models (CLASS v3.3.4, lensed TT)");
    EXPECT_EQ(sets[1].name, "sky");
    EXPECT_EQ(sets[1].title, "The measured sky: Planck 2018 beside the models");
    EXPECT_EQ(dataSetFolder("sky"), sets[1].folder);
    EXPECT_EQ(dataSetFolder("default"), sets[0].folder);
    EXPECT_TRUE(loadDataSet(dataSetFolder("sky")).warnings.empty());
    EXPECT_TRUE(loadDataSet(dataSetFolder("default")).warnings.empty());

    const TempFolder folder;
    std::filesystem::create_directory(folder.path() / "sky");
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    EXPECT_EQ(dataSetFolder("sky"), "sky");
    std::filesystem::current_path(saved);

    for (const std::string unknown : {"skyy", "no/such/folder"})
    {
        try
        {
            dataSetFolder(unknown);
            ADD_FAILURE() << unknown << " was found";
        }
        catch (const DataSetError& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      "'" + unknown + "' is neither a folder nor a shipped data set (shipped sets: default, sky)");
        }
    }
}
} // namespace
