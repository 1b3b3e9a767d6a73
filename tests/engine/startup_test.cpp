// The engine's part of the program's start-up, on a new engine as the
// program makes one: the shipped spectra, the peak table on stdout, the
// blend before any synthesis, the first pass; and core::startEngine, which
// runs that sequence for every caller.
#include "support.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

using namespace skyhum_test;
using skyhum::engine::Engine;
using skyhum::engine::PeakTable;
using skyhum::engine::PlayedLoop;
using skyhum::engine::SynthesisSettings;

namespace
{
std::vector<double> loopsOf(const Engine& engine)
{
    std::vector<double> loops;
    for (int m = 0; m < 15; m++)
        loops.insert(loops.end(), engine.loop(m), engine.loop(m) + 17988);
    return loops;
}

// What a stdio stream received, from a temporary file.
std::string contents(FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

TEST(StartUp, EngineWorkOnTheShippedSpectra)
{
    Engine engine;
    for (int m = 0; m < 15; m++)
    {
        for (int t = 0; t < 17988; t++)
            ASSERT_EQ(engine.loop(m)[t], 0.0) << m << "/" << t;
        for (int k = 0; k < 2999; k++)
            ASSERT_TRUE(engine.modelSpectrum(m)[k][0] == 0.0 && engine.modelSpectrum(m)[k][1] == 0.0) << m << "/" << k;
    }

    StreamCapture readerOut(stdout);
    const skyhum::data::DataSet set = skyhum::core::readSetToPlay({});
    engine.setSpectra(skyhum::core::spectraOf(set));
    EXPECT_EQ(readerOut.text(), "") << "the reader prints nothing";

    StreamCapture analysisOut(stdout);
    const PeakTable& peaks = engine.findPeaks();
    EXPECT_EQ(analysisOut.text(), "") << "the analysis prints nothing; its caller prints the table";
    const std::string table = skyhum::engine::peakTableText(peaks);

    // Every model of the shipped data has peaks: ascending, at least 23
    // bins apart, from bin 23 on and at most 2996; the last has no width;
    // the slots after it are empty.
    std::string expected;
    for (int m = 0; m < 15; m++)
    {
        SCOPED_TRACE("model " + std::to_string(m));
        const auto& peak = peaks.peak[m];
        const auto& width = peaks.width[m];
        int count = 0;
        while (count < 20 && peak[count] != 0)
            count++;
        ASSERT_GE(count, 2);
        EXPECT_GE(peak[0], 23);
        EXPECT_LE(peak[count - 1], 2996);
        for (int n = 1; n < count; n++)
            EXPECT_GE(peak[n] - peak[n - 1], 23);
        EXPECT_EQ(width[count - 1], 0);
        EXPECT_GT(width[0], 0) << "the first acoustic peak has a width";
        for (int n = count; n < 20; n++)
            EXPECT_EQ(peak[n] | width[n], 0);
        EXPECT_EQ(peaks.minima[m][0], 1);

        std::ostringstream lines;
        for (int n = 0; n < count; n++)
            lines << "file " << m << " peak number " << n << " is " << peak[n] << ", bw = " << width[n] << "\n";
        expected += lines.str() + "\n\n";
    }
    EXPECT_EQ(table, expected);

    // The blend made before the first pass: every loop is still silent.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PlayedLoop played;
    for (auto& s : played.samples)
        s.store(nan);
    engine.blend(1, 0.0f, played);
    for (int t = 0; t < 17988; t++)
        ASSERT_EQ(played.samples[t].load(), 0.0) << t;
    for (int t = 0; t < 5996; t++)
    {
        ASSERT_EQ(engine.blendInput()[t], 0.0) << t;
        ASSERT_EQ(engine.blendSpectrum()[t], 0.0) << t;
    }

    // The first pass gives sound, and the next blend plays it.
    engine.synthesise(SynthesisSettings{});
    double loudest = 0.0;
    for (const double s : loopsOf(engine))
        loudest = std::max(loudest, std::fabs(s));
    EXPECT_EQ(loudest, 1.0);
    engine.blend(1, 0.0f, played);
    for (int t = 0; t < 17988; t++)
        ASSERT_EQ(played.samples[t].load(), engine.loop(0)[t]) << t;

    // core::startEngine does just this: the same table on the stream it is
    // given, a silent blend, the same loops.
    const std::unique_ptr<FILE, int (*)(FILE*)> tableOut(std::tmpfile(), &std::fclose);
    PlayedLoop startedPlayed;
    for (auto& s : startedPlayed.samples)
        s.store(nan);
    const Engine started = skyhum::core::startEngine(set, startedPlayed, tableOut.get());
    EXPECT_EQ(contents(tableOut.get()), table);
    for (int t = 0; t < 17988; t++)
        ASSERT_EQ(startedPlayed.samples[t].load(), 0.0) << t;
    const std::vector<double> startedLoops = loopsOf(started), loops = loopsOf(engine);
    for (size_t i = 0; i < loops.size(); i++)
        ASSERT_EQ(startedLoops[i], loops[i]) << "model " << i / 17988 << " sample " << i % 17988;
}

// The program's start-up and the band notification after it, with `between`
// run before and after every step. Returns the fifteen loops.
template <typename Between>
std::vector<double> startUpLoops(Between between)
{
    between();
    Engine engine;
    between();
    engine.setSpectra(skyhum::core::spectraOf(skyhum::core::readSetToPlay({})));
    between();
    engine.findPeaks();
    between();
    PlayedLoop played;
    engine.blend(1, 0.0f, played);
    between();
    engine.synthesise({40, 3000, 1.0});
    between();
    engine.synthesise({40, 2999, 1.0});
    between();
    engine.blend(1, 0.0f, played);
    return loopsOf(engine);
}

TEST(StartUp, LoopsDoNotDependOnTheCLibrarysGenerator)
{
    const std::vector<double> undisturbed = startUpLoops([] {});
    // What a library in the process may do: start rand() over from its own
    // value and draw from it.
    const std::vector<double> disturbed = startUpLoops([] {
        std::srand(12345);
        for (int i = 0; i < 3; i++)
            std::rand();
    });
    ASSERT_EQ(disturbed.size(), undisturbed.size());
    ASSERT_GT(*std::max_element(undisturbed.begin(), undisturbed.end()), 0.0);
    for (size_t i = 0; i < undisturbed.size(); i++)
        ASSERT_EQ(disturbed[i], undisturbed[i]) << "model " << i / 17988 << " sample " << i % 17988;
}
} // namespace
