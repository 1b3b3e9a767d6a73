// The comparison of recordings with a loop, on made-up recordings whose
// faults are known.
#include "rig/loop_match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int loopLength = 17988;

std::vector<double> makeLoop()
{
    std::vector<double> loop(loopLength);
    for (int t = 0; t < loopLength; t++)
        loop[t] = std::sin(t * 0.731) * std::cos(t * 0.0137);
    return loop;
}

// Appends `frames` stereo frames of the loop from `start` at `gain`.
void play(std::vector<float>& recording, const std::vector<double>& loop, int start, int frames, double gain)
{
    for (int i = 0; i < frames; i++)
    {
        const auto value = static_cast<float>(gain * loop[(start + i) % loopLength]);
        recording.push_back(value);
        recording.push_back(value);
    }
}

void silence(std::vector<float>& recording, int frames)
{
    recording.insert(recording.end(), static_cast<std::size_t>(frames) * 2, 0.0f);
}

TEST(FindLoopRuns, FindsEachRunsPositionAndCountsItsFaults)
{
    const auto loop = makeLoop();
    std::vector<float> recording;
    silence(recording, 300);
    play(recording, loop, 1000, 5000, 0.5);  // frames 300..5299
    silence(recording, 1000);
    play(recording, loop, 16000, 4000, 0.5); // frames 6300..10299, across the loop's end
    play(recording, loop, 3000, 500, 0.5);   // frames 10300..10799: a new stream, no silence before it
    silence(recording, 5);                   // too short to end a run
    play(recording, loop, 3505, 100, 0.5);   // frames 10805..10904: the same run goes on
    silence(recording, 400);
    play(recording, loop, 17900, 300, 0.5);  // frames 11305..11604, clean
    silence(recording, 20);

    recording[2 * 400] += 1e-6f;    // frame 400, left channel
    recording[2 * 7000 + 1] = 0.3f; // frame 7000, right channel only
    recording[2 * 7001] = 0.3f;     // frame 7001, both channels
    recording[2 * 7001 + 1] = 0.3f;

    const auto runs = rig::findLoopRuns(recording, 2, loop, 0.5);
    ASSERT_EQ(runs.size(), 4u);

    EXPECT_EQ(runs[0].firstFrame, 300u);
    EXPECT_EQ(runs[0].frames, 5000u);
    EXPECT_EQ(runs[0].loopStart, 1000);
    EXPECT_EQ(runs[0].loopEnd(), 6000);
    EXPECT_EQ(runs[0].mismatches, 1u);
    EXPECT_EQ(runs[0].unequalFrames, 1u);

    EXPECT_EQ(runs[1].firstFrame, 6300u);
    EXPECT_EQ(runs[1].frames, 4000u);
    EXPECT_EQ(runs[1].loopStart, 16000);
    EXPECT_EQ(runs[1].loopEnd(), 2012);
    EXPECT_EQ(runs[1].mismatches, 3u);
    EXPECT_EQ(runs[1].unequalFrames, 1u);

    EXPECT_EQ(runs[2].firstFrame, 10300u);
    EXPECT_EQ(runs[2].frames, 605u);
    EXPECT_EQ(runs[2].loopStart, 3000);
    EXPECT_EQ(runs[2].loopEnd(), 3605);
    EXPECT_EQ(runs[2].mismatches, 2u * 5); // the short silence
    EXPECT_EQ(runs[2].unequalFrames, 0u);
    EXPECT_TRUE(!runs[0].exact() && !runs[1].exact() && !runs[2].exact());

    EXPECT_EQ(runs[3].firstFrame, 11305u);
    EXPECT_EQ(runs[3].loopStart, 17900);
    EXPECT_EQ(runs[3].loopEnd(), 212);
    EXPECT_TRUE(runs[3].exact()) << runs[3].describe();
}

TEST(FindLoopRuns, ASilenceAfterWhichTheLoopResumesWhereItPausedIsADropoutOfTheSameRun)
{
    const auto loop = makeLoop();
    std::vector<float> recording;
    silence(recording, 100);
    play(recording, loop, 16000, 3000, 0.5); // frames 100..3099, across the loop's end, up to position 1012
    silence(recording, 700);                 // a starved client: longer than any gap that ends a run
    play(recording, loop, 1012, 2000, 0.5);  // frames 3800..5799: resumes exactly where it paused
    silence(recording, 3);
    play(recording, loop, 3012, 500, 0.5);   // frames 5803..6302
    silence(recording, 400);
    play(recording, loop, 9000, 1000, 0.5);  // frames 6703..7702: the position jumped, a new run
    silence(recording, 20);
    recording[2 * 3810] += 1e-6f; // frame 3810, after the first dropout: position 1022

    const auto runs = rig::findLoopRuns(recording, 2, loop, 0.5);
    ASSERT_EQ(runs.size(), 2u);

    EXPECT_EQ(runs[0].firstFrame, 100u);
    EXPECT_EQ(runs[0].frames, 3000u + 700 + 2000 + 3 + 500);
    EXPECT_EQ(runs[0].loopStart, 16000);
    EXPECT_EQ(runs[0].loopEnd(), 3512);
    EXPECT_EQ(runs[0].dropouts, 2u);
    EXPECT_EQ(runs[0].droppedFrames, 703u);
    EXPECT_EQ(runs[0].mismatches, 1u) << "the silences are no mismatches; the fault after them is";
    EXPECT_NE(runs[0].describe().find("2 dropouts (703 silent frames)"), std::string::npos) << runs[0].describe();

    EXPECT_EQ(runs[1].firstFrame, 6703u);
    EXPECT_EQ(runs[1].loopStart, 9000);
    EXPECT_EQ(runs[1].dropouts, 0u);
    EXPECT_TRUE(runs[1].exact()) << runs[1].describe();
    EXPECT_EQ(runs[1].describe().find("dropout"), std::string::npos) << runs[1].describe();
}

TEST(FindLoopRuns, ARunAtAnotherGainOrOfAnotherLoopMatchesNowhere)
{
    const auto loop = makeLoop();
    std::vector<double> other(loop.rbegin(), loop.rend());
    for (const auto& [name, played, gain] : {std::tuple{"gain 0.25 instead of 0.5", loop, 0.25},
                                             std::tuple{"another loop", other, 0.5}})
    {
        SCOPED_TRACE(name);
        std::vector<float> recording;
        silence(recording, 10);
        play(recording, played, 500, 3000, gain);
        const auto runs = rig::findLoopRuns(recording, 2, loop, 0.5);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].loopStart, -1);
        EXPECT_FALSE(runs[0].exact());
        EXPECT_EQ(runs[0].mismatches, 2u * 3000);
    }
}
} // namespace
