// The two spectrum readers and what reaches an engine from them: the
// fixed-column reader on small files written into a private folder and on
// the shipped spectra, and the whitespace-separated reader.
#include "support.h"

#include "whitespace_tables.h"

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace skyhum_test;
using skyhum::engine::Engine;
using skyhum::engine::PhaseGenerator;

namespace
{
constexpr long kReaderDraws = 15L * 2999L;

// The ignored columns after the value field, as in the shipped files.
constexpr std::string_view kTail = "  0.0000000E+00  0.0000000E+00";

// Amplitude of bin k of model m in the generated files: exact in binary and
// in the 8 digits of the value field; some of them negative.
double fileValue(int m, int k)
{
    const double value = (m + 1) * 1000.0 + k * 0.5 + 0.25;
    return k % 7 == 3 ? -value : value;
}

std::string valueField(double value)
{
    char field[32];
    std::snprintf(field, sizeof field, "%14.7E", value);
    return field;
}

// One 52-character record: 7-character index column, 14-character value
// field (padded with blanks on the right), 30 ignored characters, line feed.
std::string record(int k, std::string_view field, std::string_view tail = kTail)
{
    char index[16];
    std::snprintf(index, sizeof index, "%7d", k);
    std::string out = index;
    out += field;
    out.resize(7 + 14, ' ');
    out += tail;
    out.resize(51, ' ');
    out += '\n';
    return out;
}

std::string fileOfRecords(int m, int records)
{
    std::string text;
    for (int k = 0; k < records; k++)
        text += record(k, valueField(fileValue(m, k)));
    return text;
}

std::string utf8(const std::u32string& text)
{
    std::string out;
    for (const char32_t c : text)
    {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// UTF-16 with a byte-order mark.
std::string utf16(const std::u32string& text, bool bigEndian)
{
    std::string out;
    auto unit = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    unit(0xFEFF);
    for (const char32_t c : text)
    {
        if (c < 0x10000)
            unit(c);
        else
        {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

class FixedColumnReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int m = 0; m < 15; m++)
            folder_.write(modelFileName(m), fileOfRecords(m, 3000));
    }

    // The private folder read as the shipped set is, into the engine.
    void read() { readFixedColumnFolder(engine_, folder_.path()); }

    // Bins [from, to) of model m hold the generated amplitudes.
    void expectFileValues(int m, int from, int to)
    {
        const fftw_complex* const z = engine_.modelSpectrum(m);
        for (int k = from; k < to; k++)
            ASSERT_DOUBLE_EQ(modulus(z[k]), std::fabs(fileValue(m, k))) << "model " << m << " bin " << k;
    }

    void expectZero(int m, int from, int to)
    {
        const fftw_complex* const z = engine_.modelSpectrum(m);
        for (int k = from; k < to; k++)
        {
            ASSERT_EQ(z[k][0], 0.0) << "model " << m << " bin " << k;
            ASSERT_EQ(z[k][1], 0.0) << "model " << m << " bin " << k;
        }
    }

    Engine engine_;
    TempFolder folder_;
};

TEST_F(FixedColumnReader, ReadsTheValueFieldAsALeadingDecimalNumber)
{
    struct Case
    {
        const char* field;
        double modulus;
    };
    const std::vector<Case> cases = {
        {"   0.25000E+03", 250.0},
        {"          -1.5", 1.5},
        {"              ", 0.0},
        {"2.5", 2.5},
        {"    0.1234E+01", 1.234}, // digits up to the field's last character
        {"\t+4.75e-1", 0.475},
        {"1e3", 1000.0},
        {"12.5xyz", 12.5},
        {"  1.5 2.5", 1.5},
        {"1,5", 1.0},
        {"0x1A", 0.0},
        {"7e", 7.0},
        {"7E+", 7.0},
        {"-.5", 0.5},
        {"3.", 3.0},
        {".", 0.0},
        {"-", 0.0},
        {"--1", 0.0},
        {"abc 5", 0.0},
        {"nan", 0.0},
        {"NaN", 0.0},
        {"  -inf", 0.0},
        {"Infinity", 0.0},
    };
    // Digits right after the field: a reader that runs past its 14
    // characters (or starts before them, into the index column) reads a
    // different number.
    const std::string_view digitsAfter = "75";
    std::string text;
    for (size_t k = 0; k < cases.size(); k++)
        text += record(static_cast<int>(k), cases[k].field, digitsAfter);
    for (int k = static_cast<int>(cases.size()); k < 3000; k++)
        text += record(k, valueField(fileValue(0, k)));
    folder_.write(modelFileName(0), text);

    read();

    for (size_t k = 0; k < cases.size(); k++)
        EXPECT_DOUBLE_EQ(modulus(engine_.modelSpectrum(0)[k]), cases[k].modulus) << "field \"" << cases[k].field << "\"";
    expectFileValues(0, static_cast<int>(cases.size()), 2999);
    for (int m = 1; m < 15; m++)
        expectFileValues(m, 0, 2999);
}

TEST_F(FixedColumnReader, StoresEachValueAtItsPhaseInDrawOrder)
{
    read();

    // Bin k of model m takes draw 2999 m + k of a new engine's generator; a
    // negative value keeps its sign, which turns the phase by half a turn.
    const std::vector<double> phases = phasesFrom(PhaseGenerator(), kReaderDraws);
    for (int m = 0; m < 15; m++)
    {
        const fftw_complex* const z = engine_.modelSpectrum(m);
        for (int k = 0; k < 2999; k++)
        {
            const double phase = phases[m * 2999 + k];
            ASSERT_DOUBLE_EQ(z[k][0], fileValue(m, k) * std::cos(phase)) << m << "/" << k;
            ASSERT_DOUBLE_EQ(z[k][1], fileValue(m, k) * std::sin(phase)) << m << "/" << k;
        }
    }
    const int next = nextDraw(engine_);
    EXPECT_EQ(next, drawAfter(PhaseGenerator(), kReaderDraws)) << "the reader draws exactly one phase per bin";
}

TEST_F(FixedColumnReader, ShortCutAndLongFiles)
{
    const size_t end50 = 52 * 50;
    std::string cut = fileOfRecords(3, 100) + record(100, "   0.25000E+03");
    cut.resize(52 * 100 + 7 + 7); // ends after "   0.25"
    folder_.write(modelFileName(3), cut);
    folder_.write(modelFileName(4), fileOfRecords(4, 3500));
    folder_.write(modelFileName(5), fileOfRecords(5, 100));
    folder_.write(modelFileName(6), fileOfRecords(6, 51).substr(0, end50 + 21)); // ends with record 50's field
    folder_.write(modelFileName(7), fileOfRecords(7, 51).substr(0, end50 + 7));  // ends where that field begins
    folder_.write(modelFileName(8), "");

    read();

    expectFileValues(3, 0, 100);
    EXPECT_DOUBLE_EQ(modulus(engine_.modelSpectrum(3)[100]), 0.25) << "a cut field is read from the characters present";
    expectZero(3, 101, 2999);

    expectFileValues(4, 0, 2999);

    expectFileValues(5, 0, 100);
    expectZero(5, 100, 2999);

    expectFileValues(6, 0, 51);
    expectZero(6, 51, 2999);

    expectFileValues(7, 0, 50);
    expectZero(7, 50, 2999);

    expectZero(8, 0, 2999);

    expectFileValues(9, 0, 2999);
    const int next = nextDraw(engine_);
    EXPECT_EQ(next, drawAfter(PhaseGenerator(), kReaderDraws)) << "every bin draws, whatever the file holds";
}

TEST_F(FixedColumnReader, MissingFileGivesASilentModelAndOneLineOnStderr)
{
    std::filesystem::remove(folder_.path() / modelFileName(9));
    for (int k = 0; k < 2999; k++)
    {
        engine_.modelSpectrum(9)[k][0] = 5.0;
        engine_.modelSpectrum(9)[k][1] = -5.0;
    }

    StreamCapture out(stdout);
    StreamCapture err(stderr);
    read();
    const std::string errText = err.text();
    const std::string outText = out.text();

    expectZero(9, 0, 2999);
    expectFileValues(8, 0, 2999);
    expectFileValues(10, 0, 2999);
    const int next = nextDraw(engine_);
    EXPECT_EQ(outText, "");
    ASSERT_FALSE(errText.empty());
    EXPECT_EQ(errText.find('\n'), errText.size() - 1) << "exactly one line: " << errText;
    EXPECT_NE(errText.find("conf4_min.dat"), std::string::npos) << errText;
    EXPECT_EQ(next, drawAfter(PhaseGenerator(), kReaderDraws));
}

// A spectrum with three peaks, scaled: at 1 it sounds as any; near 1e305
// every value still fits the value field, but the synthesis, which adds up
// thousands of them, would overflow to infinity.
std::string peakedFile(double scale)
{
    std::string text;
    for (int k = 0; k < 3000; k++)
    {
        double value = 0.0;
        for (const double centre : {300.0, 700.0, 1100.0})
            value += std::exp(-(k - centre) * (k - centre) / (2.0 * 60.0 * 60.0));
        text += record(k, valueField((value + 0.01) * scale));
    }
    return text;
}

std::string withCrLf(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

size_t lineCount(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// No sample may ever be non-finite: a file whose values would overflow the
// synthesis is reported, and its model is silent.
TEST_F(FixedColumnReader, ValuesTooLargeToSoundSilenceTheirModel)
{
    folder_.write(modelFileName(2), peakedFile(1.5e305));
    folder_.write(modelFileName(5), peakedFile(1.0));

    StreamCapture err(stderr);
    read();
    const std::string errText = err.text();
    expectZero(2, 0, 2999);
    expectFileValues(3, 0, 2999);
    ASSERT_EQ(lineCount(errText), 1u) << errText;
    EXPECT_NE(errText.find("conf1_max.dat"), std::string::npos) << errText;
    EXPECT_NE(errText.find("too large to sound"), std::string::npos) << errText;

    engine_.findPeaks();
    engine_.synthesise(skyhum::engine::SynthesisSettings{});
    double loudest = 0.0;
    for (int m = 0; m < 15; m++)
        for (int t = 0; t < 17988; t++)
        {
            const double s = engine_.loop(m)[t];
            ASSERT_TRUE(std::isfinite(s)) << "model " << m << " sample " << t;
            loudest = std::max(loudest, std::fabs(s));
        }
    EXPECT_EQ(loudest, 1.0) << "the other models still sound";
}

// A file saved with CR LF line ends has 53-character records; it is read by
// line, into the values it holds.
TEST_F(FixedColumnReader, CrLfRecordsAreReadByLine)
{
    folder_.write(modelFileName(6), withCrLf(fileOfRecords(6, 3000)));
    folder_.write(modelFileName(7), withCrLf(fileOfRecords(7, 3000)).substr(0, 53 * 40 + 7));

    StreamCapture err(stderr);
    read();
    const std::string errText = err.text();

    expectFileValues(6, 0, 2999);
    expectFileValues(7, 0, 40);
    expectZero(7, 40, 2999);
    const int next = nextDraw(engine_);
    EXPECT_EQ(errText.find("conf3_min.dat"), std::string::npos) << errText;
    EXPECT_NE(errText.find("conf3_med.dat holds 40 of 2999 records"), std::string::npos) << errText;
    EXPECT_EQ(next, drawAfter(PhaseGenerator(), kReaderDraws));
}

// A short or empty file leaves its model partial or silent; stderr says so,
// with the records read, and stdout stays empty.
TEST_F(FixedColumnReader, ShortAndEmptyFilesAreReportedWithTheRecordsRead)
{
    struct Short
    {
        int model;
        std::string text;
        std::string line;
    };
    const Short cases[] = {
        {3, fileOfRecords(3, 100), "conf2_min.dat holds 100 of 2999 records"},
        {8, "", "conf3_max.dat holds 0 of 2999 records"},
        {11, fileOfRecords(11, 2999).substr(0, 52 * 2998 + 20), "conf4_max.dat holds 2998 of 2999 records"},
    };
    for (const auto& c : cases)
        folder_.write(modelFileName(c.model), c.text);

    StreamCapture out(stdout);
    StreamCapture err(stderr);
    read();
    const std::string errText = err.text();
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(lineCount(errText), 3u) << errText;
    for (const auto& c : cases)
        EXPECT_NE(errText.find(c.line), std::string::npos) << errText;
}

// A file far larger than its layout can use is read only as far as it
// reaches: the 2999 records, whatever the size, with a note on stderr.
TEST_F(FixedColumnReader, HugeFilesAreReadOnlyAsFarAsTheRecordsReach)
{
    folder_.write(modelFileName(4), fileOfRecords(4, 3000));
    std::filesystem::resize_file(folder_.path() / modelFileName(4), std::uintmax_t{1} << 30); // sparse

    StreamCapture err(stderr);
    read();
    const std::string errText = err.text();
    expectFileValues(4, 0, 2999);
    EXPECT_EQ(lineCount(errText), 1u) << errText;
    EXPECT_NE(errText.find("conf2_med.dat is larger than"), std::string::npos) << errText;
}

// Positions count decoded characters: multi-byte characters before and
// between the value fields shift nothing. Every value field is left-aligned
// right after a digit, so a reader counting bytes (or code units) lands on
// that digit or later and reads another number.
class FixedColumnEncoding : public FixedColumnReader, public ::testing::WithParamInterface<int>
{
};

TEST_P(FixedColumnEncoding, PositionsCountCharactersNotBytes)
{
    std::u32string text;
    for (int k = 0; k < 3000; k++)
    {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%05d7", k % 100000);
        char field[32];
        std::snprintf(field, sizeof field, "%-14.7E", fileValue(2, k));
        std::u32string line = U"é";
        for (const char* p = digits; *p; p++)
            line += static_cast<char32_t>(*p);
        for (const char* p = field; *p; p++)
            line += static_cast<char32_t>(*p);
        line += U"  ü€😀 not read";
        line.resize(51, U' ');
        line += U'\n';
        text += line;
    }
    ASSERT_EQ(text.size(), 52u * 3000u);

    const int encoding = GetParam();
    folder_.write(modelFileName(2), encoding == 0 ? utf8(text) : utf16(text, encoding == 2));

    read();

    expectFileValues(2, 0, 2999);
    expectFileValues(3, 0, 2999);
}

std::string encodingName(const ::testing::TestParamInfo<int>& info)
{
    const char* const names[] = {"Utf8", "Utf16LittleEndian", "Utf16BigEndian"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Encodings, FixedColumnEncoding, ::testing::Values(0, 1, 2), encodingName);

// The shipped spectra, from the CMB_Data folder beside the test program as
// the program finds them, against their value column parsed here straight
// from the source files.
TEST(ShippedSpectra, ReadIntoTheMagnitudesOfTheirValueColumn)
{
    Engine engine;
    engine.setSpectra(skyhum::core::spectraOf(skyhum::core::readSetToPlay({})));

    for (int m = 0; m < 15; m++)
    {
        const auto path = std::filesystem::path(SKYHUM_ASSET_DIR) / modelFileName(m);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 52u * 2999u) << path;

        int nonZero = 0;
        for (int k = 0; k < 2999; k++)
        {
            const std::string field = bytes.substr(52 * static_cast<size_t>(k) + 7, 14);
            const double value = std::strtod(field.c_str(), nullptr);
            nonZero += value != 0.0;
            ASSERT_NEAR(modulus(engine.modelSpectrum(m)[k]), std::fabs(value), 1e-12 * std::fabs(value))
                << path << " record " << k;
        }
        EXPECT_GT(nonZero, 2900) << path;
    }
}

// --- Whitespace-separated layout -----------------------------------------

class WhitespaceReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Bins that no line names keep what they held.
        for (int m = 0; m < 15; m++)
            for (int k = 0; k < 2999; k++)
            {
                engine_.modelSpectrum(m)[k][0] = 1.0;
                engine_.modelSpectrum(m)[k][1] = 2.0;
            }
    }

    // Reads with the files written so far (the others missing) and returns
    // what went to stdout.
    std::string readQuietly()
    {
        StreamCapture err(stderr);
        StreamCapture out(stdout);
        readWhitespaceSpectra(engine_, phases_, folder_.path());
        return out.text();
    }

    const fftw_complex& bin(int m, int k) { return engine_.modelSpectrum(m)[k]; }

    static void expectPolar(const fftw_complex& z, double value, double phase)
    {
        EXPECT_DOUBLE_EQ(z[0], value * std::cos(phase));
        EXPECT_DOUBLE_EQ(z[1], value * std::sin(phase));
    }

    static void expectUntouched(const fftw_complex& z)
    {
        EXPECT_EQ(z[0], 1.0);
        EXPECT_EQ(z[1], 2.0);
    }

    Engine engine_;
    PhaseGenerator phases_; // where a new engine's generator stands
    TempFolder folder_;
};

TEST_F(WhitespaceReader, StoresTheSecondFieldAtTheBinTheFirstNames)
{
    folder_.write(modelFileName(0),
                  "  12\t3.5 7\n"   // draw 0
                  "-4 9.5 1\n"      // draw 1: stores nothing
                  "3000 8.25 1\n"   // draw 2: no such bin
                  "2998 4.5 x\n"    // draw 3
                  "21 7.5\n"        // draw 4: second field ends the line
                  "\t30   -6.25");  // draw 5: last line without a line feed

    const std::string out = readQuietly();
    const int next = phases_.next();

    const std::vector<double> phases = phasesFrom(PhaseGenerator(), 6);
    expectPolar(bin(0, 12), 3.5, phases[0]);
    expectPolar(bin(0, 2998), 4.5, phases[3]);
    expectPolar(bin(0, 21), 7.5, phases[4]);
    expectPolar(bin(0, 30), -6.25, phases[5]);
    for (const int k : {0, 4, 11, 13, 20, 22, 29, 31, 2997})
        expectUntouched(bin(0, k));
    EXPECT_EQ(next, drawAfter(PhaseGenerator(), 6)) << "one draw per line; missing files draw nothing";

    std::string expected;
    for (int m = 0; m < 15; m++)
        expected += "read file " + std::to_string(m) + "\n";
    EXPECT_EQ(out, expected);
}

TEST_F(WhitespaceReader, EveryLineCountsAndDrawsUpToTheLineLimit)
{
    // Model 1: a line with a negative bin, then bins 1..2998, then one line
    // too many. Model 2: one line, whose phase shows how many draws came
    // before it.
    std::string lines = "-1 2.0 x\n";
    for (int i = 1; i <= 2998; i++)
        lines += std::to_string(i) + " " + std::to_string(i) + ".5 0\n";
    lines += "5 77.0 0\n";
    folder_.write(modelFileName(1), lines);
    folder_.write(modelFileName(2), "7 1.5 0\n");

    readQuietly();
    const int next = phases_.next();

    const std::vector<double> phases = phasesFrom(PhaseGenerator(), 3000);
    expectUntouched(bin(1, 0));
    for (const int i : {1, 5, 1000, 2998})
        expectPolar(bin(1, i), i + 0.5, phases[i]);
    expectPolar(bin(2, 7), 1.5, phases[2999]);
    EXPECT_EQ(next, drawAfter(PhaseGenerator(), 3000));
}

// The whitespace reader is bounded too: a huge file is read up to the bound,
// with a note on stderr, and its lines before it are stored.
TEST_F(WhitespaceReader, HugeFilesAreReadOnlyUpToTheBound)
{
    folder_.write(modelFileName(3), "7 1.5 0\n");
    std::filesystem::resize_file(folder_.path() / modelFileName(3), std::uintmax_t{1} << 30); // sparse

    StreamCapture out(stdout);
    StreamCapture err(stderr);
    readWhitespaceSpectra(engine_, phases_, folder_.path());
    const std::string errText = err.text();
    out.text();
    EXPECT_DOUBLE_EQ(modulus(bin(3, 7)), 1.5);
    EXPECT_NE(errText.find("conf2_min.dat is larger than"), std::string::npos) << errText;
}
} // namespace
