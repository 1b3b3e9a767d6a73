// Two engines in one process, made from different data sets: each plays,
// bit for bit, what it plays alone in a fresh process, however the two are
// driven in turn, and when each is driven from a thread of its own.
#include "support.h"

#include "bit_difference.h"
#include "core/engine_catch_up.h"

#include "set_builder.h"

#include <sys/wait.h>

#include <thread>

using namespace skyhum_test;
using test_bits::firstDifference;
using Controls = skyhum::core::ControlState;
using skyhum::engine::Engine;
using skyhum::engine::PlayedLoop;

namespace
{
constexpr size_t kLoopSamples = 15 * 17988;

// What an engine plays: its fifteen loops, then the played loop.
struct Played
{
    std::vector<double> loops;
    std::vector<double> played;
};

Played playedBy(const Engine& engine, const PlayedLoop& played)
{
    Played out;
    for (int m = 0; m < 15; m++)
        out.loops.insert(out.loops.end(), engine.loop(m), engine.loop(m) + 17988);
    for (const auto& sample : played.samples)
        out.played.push_back(sample.load());
    return out;
}

std::string arguments(const std::vector<Controls>& controls)
{
    std::string text;
    char group[160];
    for (const Controls& c : controls)
    {
        // Digits enough for the float and the double to come back exactly.
        std::snprintf(group, sizeof group, " %d %.9g %d %d %.17g", c.configuration, static_cast<double>(c.position),
                      c.synthesis.bandLow, c.synthesis.bandHigh, c.synthesis.peakWidthFactor);
        text += group;
    }
    return text;
}

// The set in `folder` ("-": the shipped set) started and then set to each
// of `controls` in turn, by the helper alone in a process of its own.
Played aloneInAFreshProcess(const std::string& folder, const std::vector<Controls>& controls)
{
    const std::string command = std::string(SKYHUM_ENGINE_LOOPS) + " '" + folder + "'" + arguments(controls);
    FILE* const pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    std::vector<double> values(kLoopSamples + 17988 + 1);
    const size_t got = std::fread(values.data(), sizeof(double), values.size(), pipe);
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != kLoopSamples + 17988)
        throw std::runtime_error(command + " gave " + std::to_string(got) + " values and status " + std::to_string(status));
    return {std::vector<double>(values.begin(), values.begin() + kLoopSamples),
            std::vector<double>(values.begin() + kLoopSamples, values.begin() + kLoopSamples + 17988)};
}

void expectSame(const Played& together, const Played& alone, const char* which)
{
    EXPECT_EQ(firstDifference(together.loops, alone.loops), -1) << which << ": loops (model, sample) = index / 17988, % 17988";
    EXPECT_EQ(firstDifference(together.played, alone.played), -1) << which << ": played loop";
}

// A user's set of real Boltzmann-code outputs: the four files, each slot
// taking one of them and one of its columns TT, EE and TE.
void writeBoltzmannSet(const std::filesystem::path& folder)
{
    const char* const files[] = {"class/lcdm_00_cl_lensed.dat", "class/lcdm_cambfmt_00_cl_lensed.dat",
                                 "camb/lcdm_lensedCls.dat", "camb/lcdm_scalCls.dat"};
    const char* const columns[] = {"TT", "EE", "TE"};
    for (const char* name : files)
        std::filesystem::copy_file(data_test::boltzmann(name), folder / data_test::boltzmann(name).filename());
    std::string manifest = R"({"name": "Boltzmann outputs", "files": {)";
    for (int m = 0; m < 15; m++)
        manifest += std::string(m ? ", " : "") + "\"" + skyhum::data::slotName(m) + "\": {\"file\": \"" +
                    data_test::boltzmann(files[m % 4]).filename().string() + "\", \"column\": \"" +
                    columns[(m / 4) % 3] + "\"}";
    data_test::writeText(folder / skyhum::data::manifestName, manifest + "}}");
}

class TwoEngines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeBoltzmannSet(fixture_.path());
        shippedAlone_ = aloneInAFreshProcess("-", shippedControls_);
        fixtureAlone_ = aloneInAFreshProcess(fixture_.path().string(), fixtureControls_);
        // The two sets must sound apart, or a mix-up would go unseen.
        ASSERT_NE(firstDifference(shippedAlone_.loops, fixtureAlone_.loops), -1);
        ASSERT_NE(firstDifference(shippedAlone_.played, fixtureAlone_.played), -1);
    }

    TempFolder fixture_;
    const std::vector<Controls> shippedControls_ = {{2, 0.5, {40, 2999, 1.0}}, {4, 1.25, {100, 2000, 0.7}}};
    const std::vector<Controls> fixtureControls_ = {{1, 1.75, {60, 2500, 1.3}}, {5, 2.0, {40, 2999, 0.4}}};
    Played shippedAlone_;
    Played fixtureAlone_;
};

TEST_F(TwoEngines, DrivenInTurnEachPlaysAsItDoesAlone)
{
    using skyhum::core::applyControls;
    PlayedLoop shippedPlayed, fixturePlayed;
    Engine shipped = skyhum::core::startEngine(skyhum::core::readSetToPlay({}), shippedPlayed, nullptr);
    Engine fixture = skyhum::core::startEngine(skyhum::core::readSetToPlay(fixture_.path()), fixturePlayed, nullptr);

    // Each makes its peak table again just before the other's pass, and
    // blends once more where the other's next blend will overwrite it: a
    // table, buffer, generator or pool the two shared would give the other
    // the wrong peaks, phases or samples.
    shipped.findPeaks();
    applyControls(fixture, fixtureControls_[0], fixturePlayed);
    fixture.findPeaks();
    fixture.blend(3, 1.5f, fixturePlayed);
    applyControls(shipped, shippedControls_[0], shippedPlayed);
    shipped.findPeaks();
    shipped.blend(5, 0.25f, shippedPlayed);
    applyControls(fixture, fixtureControls_[1], fixturePlayed);
    fixture.findPeaks();
    applyControls(shipped, shippedControls_[1], shippedPlayed);

    expectSame(playedBy(shipped, shippedPlayed), shippedAlone_, "shipped set");
    expectSame(playedBy(fixture, fixturePlayed), fixtureAlone_, "user's set");
}

// The program makes a new set ready on a loader thread while the GUI
// thread drives the engine being played: two engines at work at once.
TEST_F(TwoEngines, DrivenFromTwoThreadsAtOnceEachPlaysAsItDoesAlone)
{
    auto play = [](const std::filesystem::path& folder, const std::vector<Controls>& controls, Played& out) {
        PlayedLoop played;
        Engine engine = skyhum::core::startEngine(skyhum::core::readSetToPlay(folder), played, nullptr);
        for (const Controls& c : controls)
            skyhum::core::applyControls(engine, c, played);
        out = playedBy(engine, played);
    };
    Played shipped, fixture;
    std::thread other(play, fixture_.path(), std::cref(fixtureControls_), std::ref(fixture));
    play({}, shippedControls_, shipped);
    other.join();

    expectSame(shipped, shippedAlone_, "shipped set");
    expectSame(fixture, fixtureAlone_, "user's set");
}
} // namespace
