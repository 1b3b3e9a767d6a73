// Reading a data set: formats detected from content, units brought to μK²,
// columns found by name, the manifest, the labels, and one clear line for
// every kind of bad file.
#include "data/data_set.h"
#include "data/model_labels.h"
#include "data/file_bytes.h"
#include "data/cl_formats.h"
#include "set_builder.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace skyhum::data;
using namespace data_test;
using skyhum_test::TempFolder;

constexpr double microKelvin = 2.7255e6;

// One real output file and what detection and reading must report for it. The lowest and highest
// fields are the multipoles the file itself lists, so highest may be 3000 although the checks on
// the values stop at l = 2998.
struct FormatCase
{
    std::string file; // under the Boltzmann fixtures, or the shipped set
    SpectrumFormat format;
    SpectrumUnit unit;
    int lowest;
    int highest;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Without it a failing case would be printed as raw bytes instead of its file name.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.file;
}

class DetectedFormat : public ::testing::TestWithParam<FormatCase>
{
};

// Runs detection and reading in sequence on one file: the reader is given the format that
// detection found, not the expected one, so an error in either step shows here.
TEST_P(DetectedFormat, ProbeAndReaderAgreeWithWhatTheFileIs)
{
    const FormatCase& c = GetParam();
    // The rfind call with position 0 is a prefix test: names that begin with "conf" come from the
    // asset folder, all others from the Boltzmann fixtures.
    const auto path = c.file.rfind("conf", 0) == 0 ? std::filesystem::path(SKYHUM_ASSET_DIR) / c.file : boltzmann(c.file);
    const std::string bytes = fileText(path);

    // Detection gets at most the first 8192 bytes and must decide from those, while the reader
    // below gets the whole text. The view points into bytes, which therefore has to be a named
    // variable that outlives it.
    const auto format = detectFormat(std::string_view(bytes).substr(0, 8192));
    ASSERT_TRUE(format.has_value());
    // Names are compared instead of enum values so that a failure prints readable words.
    EXPECT_EQ(formatName(*format), std::string(formatName(c.format)));

    const SpectrumRead read = readSpectrum(*format, bytes, "");
    EXPECT_EQ(unitName(read.unit), std::string(unitName(c.unit)));
    EXPECT_EQ(read.lowest, c.lowest);
    EXPECT_EQ(read.highest, c.highest);
    // Multipoles the file does not give stay 0; those it gives are read.
    for (int k = 0; k < std::min(c.lowest, spectrumBins); k++)
        EXPECT_EQ(read.values[static_cast<size_t>(k)], 0.0) << "l = " << k;
    // Starts at 2 even for a file that begins at l = 0, since the lowest two multipoles carry no
    // signal, and stops at 2998 even for a file that goes on to 3000.
    for (int k = std::max(c.lowest, 2); k <= std::min(c.highest, 2998); k++)
        ASSERT_GT(read.values[static_cast<size_t>(k)], 0.0) << "l = " << k;
    // Covers the tail of a file that ends early: with highest = 2850 the check starts at bin 2851.
    // With highest = 3000 it would start at 3001, past the last multipole compared above.
    for (int k = c.highest + 1; k < spectrumBins; k++)
    {
        ASSERT_EQ(read.values[static_cast<size_t>(k)], 0.0) << "l = " << k;
    }
}

// The two CLASS files differ only in unit here, so the pair shows that the unit is recognised
// apart from the format. The fixed-column file is the one that starts at l = 0.
INSTANTIATE_TEST_SUITE_P(
    Files, DetectedFormat,
    ::testing::Values(
        FormatCase{"class/lcdm_00_cl_lensed.dat", SpectrumFormat::Class, SpectrumUnit::Dimensionless, 2, 3000},
        FormatCase{"class/lcdm_cambfmt_00_cl_lensed.dat", SpectrumFormat::Class, SpectrumUnit::MicroKelvin2, 2, 3000},
        FormatCase{"camb/lcdm_lensedCls.dat", SpectrumFormat::Camb, SpectrumUnit::MicroKelvin2, 2, 2850},
        FormatCase{"camb/lcdm_scalCls.dat", SpectrumFormat::Camb, SpectrumUnit::MicroKelvin2, 2, 3000},
        FormatCase{"conf4_med.dat", SpectrumFormat::FixedColumn, SpectrumUnit::MicroKelvin2, 0, 2999}));

// A plain TEST beside the parameterised suite of the same name: GoogleTest puts the
// instantiation's prefix, Files, before the other one, so the two stay separate.
TEST(DetectedFormat, PlainTablesWithOrWithoutCommentsAndNumpyMultipoles)
{
    // Here the multipoles themselves are in scientific notation, so 2.000000000000000000e+00 has
    // to be accepted as the whole number 2. A true fraction such as 2.5 is refused, as the
    // bad-file cases show.
    const std::string numpy = "2.000000000000000000e+00 1.047765550661000000e+03\n"
                              "3.000000000000000000e+00 9.871827185608000000e+02\n";
    for (const std::string& text : {table(2, {1047.765550661, 987.1827185608}), numpy})
    {
        const auto format = detectFormat(text);
        ASSERT_TRUE(format.has_value()) << text;
        EXPECT_EQ(*format, SpectrumFormat::Table) << text;
        const SpectrumRead read = readSpectrum(*format, text, "");
        // The index into values is the multipole itself, not the row number: the first row, l = 2,
        // lands in values[2].
        EXPECT_NEAR(read.values[2], 1047.765550661, 1e-9) << text;
        EXPECT_NEAR(read.values[3], 987.1827185608, 1e-9) << text;
    }
}

// The real outputs of both codes, in every format, come to the same TT in
// μK²: CLASS's dimensionless values times T_cmb² equal its μK² output, and
// CAMB's agree with CLASS's as closely as the two codes agree. Columns are
// found by name: TE is the fourth column of one CLASS file and the fifth of
// the other.
TEST(RealOutputs, EveryFormatReadsIntoTheSameMagnitudes)
{
    const TempFolder folder;
    // Fills all the slots first, so that the manifest written below has to redirect only six of
    // them and the other nine still load.
    writeSet(folder.path());
    for (const char* name : {"class/lcdm_00_cl_lensed.dat", "class/lcdm_cambfmt_00_cl_lensed.dat",
                             "camb/lcdm_lensedCls.dat", "camb/lcdm_scalCls.dat"})
        std::filesystem::copy_file(boltzmann(name), folder.path() / boltzmann(name).filename());
    // TT is the column read when an entry is a bare file name; the object form picks another
    // column by name. The first six slots are filled in order, so they come back as files[0] to
    // files[5].
    writeText(folder.path() / manifestName, R"({
      "files": {
        "conf1_min": "lcdm_00_cl_lensed.dat",
        "conf1_med": "lcdm_cambfmt_00_cl_lensed.dat",
        "conf1_max": "lcdm_lensedCls.dat",
        "conf2_min": "lcdm_scalCls.dat",
        "conf2_med": {"file": "lcdm_00_cl_lensed.dat", "column": "TE"},
        "conf2_max": {"file": "lcdm_cambfmt_00_cl_lensed.dat", "column": "TE"}
      }
    })");

    const DataSet set = loadDataSet(folder.path());
    // Slots are numbered by configuration, then variant: conf1_min is 0, conf1_max is 2 and
    // conf2_min is 3. The references point into set and are valid only while it lives.
    const auto& classOwn = set.files[0].values;
    const auto& classMicro = set.files[1].values;
    const auto& cambLensed = set.files[2].values;
    const auto& cambScalar = set.files[3].values;
    for (int l = 2; l <= 2998; l++)
    {
        const size_t k = static_cast<size_t>(l);
        // Comparing the ratio with 1 makes the tolerance relative, which suits spectra whose size
        // changes greatly with l. For TE, which can be negative, it also catches a flipped sign,
        // as the ratio would then be -1.
        ASSERT_NEAR(classOwn[k] / classMicro[k], 1.0, 1e-6) << "l = " << l;
        ASSERT_NEAR(set.files[4].values[k] / set.files[5].values[k], 1.0, 1e-6) << "TE, l = " << l;
        // The lensed CAMB file ends at l = 2850. Above that its bins must be exactly 0, so a ratio
        // would say nothing there.
        if (l <= 2850)
        {
            ASSERT_NEAR(cambLensed[k] / classMicro[k], 1.0, 1e-2) << "l = " << l;
        }
        else
        {
            ASSERT_EQ(cambLensed[k], 0.0) << "l = " << l;
        }
        // Lensing changes the largest scales by well under 0.1 %.
        if (l <= 30)
        {
            // Divides by the lensed value, which is present here because l <= 30 lies well inside
            // that file's range.
            ASSERT_NEAR(cambScalar[k] / cambLensed[k], 1.0, 1e-3) << "l = " << l;
        }
    }
    // Goes over all the slots, including those the manifest did not redirect.
    for (const auto& file : set.files)
        for (size_t k = 0; k < 2; k++)
            EXPECT_EQ(file.values[k], 0.0) << file.path << ": no code writes l = 0 or 1";
}

// T_cmb, units, formats and file names from the manifest.
TEST(Manifest, GivesFilesFormatsUnitsAndTemperature)
{
    const TempFolder folder;
    writeSet(folder.path());
    writeText(folder.path() / "model-a.txt", table(2, {1e-10, 2e-10}));
    writeText(folder.path() / "model-b.txt", table(2, {1e-9}));
    // The first entry states its format and unit, the second leaves the format to detection. The
    // temperature of 3.0 differs from the usual 2.7255 so that a manifest value that was ignored
    // would show.
    writeText(folder.path() / manifestName, R"({
      "name": "Cold grid", "T_cmb": 3.0, "closest_to_our_universe": "conf2_max",
      "files": {
        "conf1_min": {"file": "model-a.txt", "format": "table", "unit": "dimensionless"},
        "conf5_max": {"file": "model-b.txt", "unit": "K2"}
      }
    })");
    const DataSet set = loadDataSet(folder.path());
    EXPECT_EQ(set.name, "Cold grid");
    EXPECT_EQ(set.closestModel, 5) << "conf2_max is the sixth slot";
    EXPECT_FALSE(set.isDefault);
    // Dimensionless values are multiplied by the temperature in μK, squared: 1e-10 * (3e6)^2 =
    // 900, and the next one gives 1800. With 2.7255 K the first would be about 743.
    EXPECT_NEAR(set.files[0].values[2], 1e-10 * 3e6 * 3e6, 1e-9);
    EXPECT_NEAR(set.files[0].values[3], 2e-10 * 3e6 * 3e6, 1e-9);
    // conf5_max is slot (5 - 1) * 3 + 2 = 14. Its unit is already K², so only the factor 1e12
    // applies, giving 1000, and T_cmb plays no part.
    EXPECT_NEAR(set.files[14].values[2], 1e-9 * 1e12, 1e-9);
    EXPECT_EQ(set.files[14].path.filename(), "model-b.txt");
    // Index 7 is conf3_med, which the manifest above does not mention.
    EXPECT_EQ(set.files[7].values[2], 107.0) << "slots the manifest leaves out keep their own file";
}

// Configurations count from 1, unlike model indices, which count from 0. A position runs from 0 to
// 2 over the three variants: 1.0 is the middle one exactly, 1.5 is halfway between the second and
// third.
struct LabelCase
{
    int configuration;
    double position;
    std::string expected;
};

TEST(Labels, SayWhichModelOrWhichBlendIsSounding)
{
    // Not const, because the end of the test changes the set's labels to reach the cases that the
    // shipped manifest does not give.
    DataSet set = describeDefaultDataSet(SKYHUM_ASSET_DIR);
    ASSERT_FALSE(set.name.empty()) << "the shipped set has a manifest";
    // Between two variants whose labels share their beginning, the shared part is written once:
    // position 1.5 gives "Ω_b/Ω_m between 0.16 and 0.24", not two full labels.
    const LabelCase cases[] = {
        {1, 0.0, "Ω_Λ = 0.0 · Ω_b/Ω_m = 0.08"},
        {2, 1.0, "Ω_Λ = 0.3 · Ω_b/Ω_m = 0.16"},
        {5, 2.0, "Ω_Λ = 0.9 · Ω_b/Ω_m = 0.24"},
        {4, 1.5, "Ω_Λ = 0.7 · Ω_b/Ω_m between 0.16 and 0.24"},
        {3, 0.25, "Ω_Λ = 0.5 · Ω_b/Ω_m between 0.08 and 0.16"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(positionLabel(set, c.configuration, c.position), c.expected) << c.configuration << " " << c.position;
    // Model 10 is configuration 10 / 3 + 1 = 4 and variant 10 % 3 = 1, the middle one, so it
    // matches position 1.0 of configuration 4.
    EXPECT_EQ(modelLabel(set, 10), "Ω_Λ = 0.7 · Ω_b/Ω_m = 0.16");

    // The shipped manifest names conf4_med as the model closest to our
    // universe; only that model, exactly, is said to be it.
    const LabelCase inWords[] = {
        {4, 1.0, "Ω_Λ = 0.7 · Ω_b/Ω_m = 0.16 · closest to our universe"},
        {4, 1.001, "Ω_Λ = 0.7 · Ω_b/Ω_m between 0.16 and 0.24"},
        {4, 2.0, "Ω_Λ = 0.7 · Ω_b/Ω_m = 0.24"},
        {3, 1.0, "Ω_Λ = 0.5 · Ω_b/Ω_m = 0.16"},
    };
    for (const auto& c : inWords)
        EXPECT_EQ(modelInWords(set, c.configuration, c.position), c.expected) << c.configuration << " " << c.position;
    EXPECT_EQ(configurationInWords(set, 4), "Ω_Λ = 0.7 (with Ω_b/Ω_m = 0.16: closest to our universe)");
    EXPECT_EQ(configurationInWords(set, 3), "Ω_Λ = 0.5");
    // -1 stands for no closest model, and the remark about our universe then disappears from both
    // wordings.
    set.closestModel = -1;
    EXPECT_EQ(modelInWords(set, 4, 1.0), "Ω_Λ = 0.7 · Ω_b/Ω_m = 0.16");
    EXPECT_EQ(configurationInWords(set, 4), "Ω_Λ = 0.7");

    // These labels share no beginning, so both are written out whole after "between".
    set.variants = {"cold", "warm", "hot"};
    EXPECT_EQ(positionLabel(set, 1, 1.5), "Ω_Λ = 0.0 · between warm and hot");
    // With neither kind of label the result is an empty string, not a lone separator or the word
    // "between".
    set.configurations = {};
    set.variants = {};
    EXPECT_EQ(positionLabel(set, 1, 1.5), "");
    EXPECT_EQ(modelLabel(set, 0), "");
}

// A slot's own label replaces its configuration's and variant's wherever the
// model is named; a position next to it lies between two whole labels, and
// the configurations around keep the grid's words.
TEST(Labels, ASlotsOwnLabelNamesItAlone)
{
    const TempFolder folder;
    writeSet(folder.path());
    // conf2_med gets a label but no file and so keeps its own, while conf2_max names both. The
    // other slots of configuration 2 still take the grid's words.
    writeText(folder.path() / manifestName, R"({
      "configurations": ["Ω_Λ = 0.0", "Ω_Λ = 0.3", "Ω_Λ = 0.5", "Ω_Λ = 0.7", "Ω_Λ = 0.9"],
      "variants": ["Ω_b/Ω_m = 0.08", "Ω_b/Ω_m = 0.16", "Ω_b/Ω_m = 0.24"],
      "closest_to_our_universe": "conf2_med",
      "files": {
        "conf2_med": {"label": "the measured sky"},
        "conf2_max": {"file": "conf2_max.dat", "label": "its best fit"}
      }
    })");
    const DataSet set = loadDataSet(folder.path());
    // At 0.5 only one neighbour has its own label, yet both are written whole, since the
    // shared-beginning form no longer fits. Configuration 3 shows that the short form survives
    // elsewhere.
    const LabelCase cases[] = {
        {2, 0.0, "Ω_Λ = 0.3 · Ω_b/Ω_m = 0.08"},
        {2, 1.0, "the measured sky"},
        {2, 2.0, "its best fit"},
        {2, 0.5, "between Ω_Λ = 0.3 · Ω_b/Ω_m = 0.08 and the measured sky"},
        {2, 1.5, "between the measured sky and its best fit"},
        {3, 1.5, "Ω_Λ = 0.5 · Ω_b/Ω_m between 0.16 and 0.24"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(positionLabel(set, c.configuration, c.position), c.expected) << c.configuration << " " << c.position;
    EXPECT_EQ(modelLabel(set, 5), "its best fit");
    EXPECT_EQ(modelInWords(set, 2, 1.0), "the measured sky · closest to our universe");
    // The configuration keeps its grid name in front; the slot's own label appears only inside the
    // brackets, where the variant's would stand.
    EXPECT_EQ(configurationInWords(set, 2), "Ω_Λ = 0.3 (with the measured sky: closest to our universe)");
}

// Every kind of bad file: the set is refused with one line that names the
// file, the line where there is one, and what is wrong.
struct BadFile
{
    // Serves only to name the case in GoogleTest's output, through PrintTo below.
    const char* what;
    std::string text; // conf3_med.dat, or the manifest when `file` says so
    int line;         // 0: no line number
    // A fragment that must occur somewhere in the error text, not the full message.
    std::string message;
    // Has a default and comes last, so that cases about a spectrum file can leave it out of their
    // braces and only the manifest cases give it.
    std::string file = "conf3_med.dat";
};

void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.what;
}

class BadFiles : public ::testing::TestWithParam<BadFile>
{
};

// Starts from a complete good set and spoils one file, so that the error can only come from that
// file.
TEST_P(BadFiles, RefuseTheSetWithOneLine)
{
    const BadFile& c = GetParam();
    const TempFolder folder;
    writeSet(folder.path());
    const auto target = folder.path() / c.file;
    // A marker, not file content: the target is deleted instead of written. An empty text is a
    // different case, a file that exists with no bytes.
    if (c.text == "<missing>")
        std::filesystem::remove(target);
    else
        writeText(target, c.text);

    try
    {
        // If loading succeeds, FAIL ends the test. An exception of another type is not caught
        // below, and GoogleTest reports it as a failure too.
        loadDataSet(folder.path());
        FAIL() << "the set was accepted";
    }
    catch (const DataSetError& error)
    {
        const std::string message = error.what();
        // The expected start is "path: " or, with a line number, "path:3: ". The rfind at position
        // 0 then demands it at the very beginning of the message.
        const std::string where = target.string() + (c.line > 0 ? ":" + std::to_string(c.line) : "") + ": ";
        EXPECT_EQ(message.rfind(where, 0), 0u) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// Declared fixed-column, a file of nothing but a byte-order mark holds no
// record: refused as empty, not taken for a silent model.
TEST(FixedColumn, AByteOrderMarkAloneIsAnEmptyFile)
{
    for (const std::string& mark : {std::string("\xfe\xff"), std::string("\xef\xbb\xbf")})
    {
        // Calls the reader directly with a stated format, bypassing detection. SpectrumError
        // carries the bare reason, without the path in front, so the whole text can be compared.
        // ADD_FAILURE, unlike FAIL, lets the loop go on to the second mark.
        try
        {
            readSpectrum(SpectrumFormat::FixedColumn, mark, "");
            ADD_FAILURE() << "a byte-order mark alone was read as a spectrum";
        }
        catch (const SpectrumError& error)
        {
            EXPECT_STREQ(error.what(), "the file is empty");
        }
    }
}

// The length of 20 is needed because the text holds zero bytes, at the first of which the string
// would otherwise end. The literal is split after \x7f because a hex escape swallows following hex
// digits, and E is one.
const std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20);

// Line numbers count from 1 and include comment lines. The misaligned record has one leading space
// too few, 50 characters where the fields add up to 7 + 14 + 15 + 15 = 51. A short row counts as
// cut short at the end of a file, but elsewhere as having too few columns. 1e307 still fits a
// double and is refused for its loudness; 1e400 does not fit.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadFiles,
    ::testing::Values(
        BadFile{"missing", "<missing>", 0, "cannot read it: no such file"},
        BadFile{"empty", "", 0, "the file is empty"},
        BadFile{"binary", binary, 0, "not a text file"},
        BadFile{"unknown format", "Dear colleague,\nplease find the spectra attached.\n", 0, "unknown format"},
        BadFile{"no TT column (CLASS)", "# 1:l 2:EE 3:BB\n 2 1.0 2.0\n", 1, "no column TT"},
        BadFile{"no TT column (CAMB)", "#    L    EE    BB\n 2 1.0 2.0\n", 1, "no column TT"},
        BadFile{"not a number", "2 1000.0\n3 1.2.3\n", 2, "TT value '1.2.3' is not a number"},
        BadFile{"nan", "2 1000.0\n3 950.0\n4 nan\n", 3, "'nan' is not a finite number"},
        BadFile{"inf", "2 1000.0\n3 -Infinity\n", 2, "'-Infinity' is not a finite number"},
        BadFile{"a word", "2 1000.0\n3 none\n", 2, "TT value 'none' is not a number"},
        BadFile{"too large to sound", "2 1000.0\n3 1e307\n", 2, "too large to sound"},
        BadFile{"beyond double", "2 1000.0\n3 1e400\n", 2, "too large for a number"},
        BadFile{"negative l", "# l TT\n-1 5.0\n", 2, "the multipole '-1' is negative"},
        BadFile{"fractional l", "2 5.0\n2.5 5.0\n", 2, "'2.5' is not a whole number"},
        BadFile{"repeated l", "2 5.0\n3 5.0\n3 6.0\n", 3, "l = 3 is repeated"},
        BadFile{"l out of order", "2 5.0\n4 5.0\n3 6.0\n", 3, "l = 3 follows l = 4"},
        BadFile{"truncated last line", "#    L    TT    EE    BB    TE\n 2 1.0 2.0 3.0 4.0\n 3 1.0 2.0", 3, "cut short"},
        BadFile{"too few columns", "# 1:l 2:EE 3:TT\n 2 1.0\n 3 1.0 2.0\n", 2, "the TT column is column 3"},
        BadFile{"fixed-column records misaligned",
                "      0 0.0000000E+00  0.0000000E+00  0.0000000E+00\n"
                "      1 0.0000000E+00  0.0000000E+00  0.0000000E+00\n"
                "     2 0.1047770E+04  0.0000000E+00  0.0000000E+00\n",
                3, "the line has 50 characters"},
        BadFile{"fixed-column multipole", "      0 0.0000000E+00  0.0000000E+00  0.0000000E+00\n      5 0.1047770E+04  0.0000000E+00  0.0000000E+00\n", 2,
                "should hold the multipole 1, not '5'"},
        BadFile{"fixed-column value", "      0 0.0000000E+00  0.0000000E+00  0.0000000E+00\n      1 not a value!!  0.0000000E+00  0.0000000E+00\n", 2,
                "is not a number"},
        BadFile{"manifest not JSON", "{\n  \"name\": \"x\",\n  \"variants\": [\"a\" \"b\"]\n}\n", 3, "not valid JSON",
                "skyhum-data.json"},
        BadFile{"manifest unknown key", "{\"file\": {\"conf1_min\": \"a.dat\"}}", 1, "unknown key \"file\"",
                "skyhum-data.json"},
        BadFile{"manifest format", "{\"files\": {\"conf1_min\": {\"format\": \"fits\"}}}", 1,
                "\"format\" must be", "skyhum-data.json"},
        BadFile{"closest model not a slot", "{\"closest_to_our_universe\": \"conf6_med\"}", 1,
                "\"closest_to_our_universe\" must be a slot name", "skyhum-data.json"},
        BadFile{"closest model a number", "{\"closest_to_our_universe\": 10}", 1,
                "\"closest_to_our_universe\" must be a slot name", "skyhum-data.json"}));

// A path to an ordinary file and a path to nothing must both end in DataSetError, so a caller
// needs to catch just one type.
TEST(BadFiles, AFolderThatIsNoFolder)
{
    const TempFolder folder;
    writeText(folder.path() / "file", "x");
    EXPECT_THROW(loadDataSet(folder.path() / "file"), DataSetError);
    EXPECT_THROW(loadDataSet(folder.path() / "none"), DataSetError);
}
} // namespace
