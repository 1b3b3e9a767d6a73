// The audio callback on its own, without a device: which loop samples a
// buffer plays, where it leaves the play position, and the values it writes.
#include "audio/playback.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using skyhum::audio::PlaybackState;
using skyhum::engine::loopLength;

class CallbackTest : public ::testing::Test
{
protected:
    // Runs the callback on a fresh buffer of `frames` stereo frames, with
    // the state as its userData, as the stream passes it.
    std::vector<float> play(unsigned long frames)
    {
        std::vector<float> buffer(frames * 2, -7.0f);
        EXPECT_EQ(skyhum::audio::playLoop(nullptr, buffer.data(), frames, nullptr, 0, state_.get()), paContinue);
        return buffer;
    }

    // Every loop position holds a value that names it: position / 32768,
    // exact in float, so a buffer played at gain 1 tells which positions it
    // played.
    void fillWithPositions()
    {
        for (int t = 0; t < loopLength; t++)
            state_->current().samples[t].store(t / 32768.0, std::memory_order_relaxed);
    }

    std::unique_ptr<PlaybackState> state_ = std::make_unique<PlaybackState>();
};

struct Stretch
{
    int first;
    int last; // inclusive
};

struct PositionCase
{
    const char* name;
    int startPbp;
    unsigned long frames;
    float gain;
    std::vector<Stretch> played; // positions in playing order; unused at gain 0
    int endPbp;
};

TEST_F(CallbackTest, PlaysTheLoopAsACircleFromThePlayPosition)
{
    const PositionCase cases[] = {
        {"a buffer across the loop's end", 17000, 1024, 1.0f, {{17000, 17987}, {0, 35}}, 36},
        {"the last sample, then the first", 17987, 2, 1.0f, {{17987, 17987}, {0, 0}}, 1},
        {"from the start", 0, 1024, 1.0f, {{0, 1023}}, 1024},
        {"a buffer ending exactly at the loop's end", 16964, 1024, 1.0f, {{16964, 17987}}, 0},
        {"more than a whole loop in one buffer", 100, 18000, 1.0f, {{100, 17987}, {0, 111}}, 112},
        {"silent at gain 0, the position still advances", 17000, 1024, 0.0f, {}, 36},
    };
    fillWithPositions();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        state_->position = c.startPbp;
        state_->gain = c.gain;
        const auto buffer = play(c.frames);
        EXPECT_EQ(state_->position, c.endPbp);

        std::vector<float> expected;
        for (const auto& s : c.played)
            for (int t = s.first; t <= s.last; t++)
                expected.push_back(t / 32768.0f);
        if (c.gain == 0.0f)
            expected.assign(c.frames, 0.0f);
        ASSERT_EQ(expected.size(), c.frames);

        int wrongFrames = 0;
        for (unsigned long f = 0; f < c.frames; f++)
        {
            if (buffer[2 * f] != expected[f] || buffer[2 * f + 1] != expected[f])
            {
                if (++wrongFrames <= 5)
                    ADD_FAILURE() << "frame " << f << ": " << buffer[2 * f] << ", " << buffer[2 * f + 1]
                                  << " instead of " << expected[f] << " (position " << expected[f] * 32768.0f << ")";
            }
        }
        EXPECT_EQ(wrongFrames, 0);
    }
}

struct ValueCase
{
    const char* name;
    float gain;
    double sample;
    float expected;
};

TEST_F(CallbackTest, WritesGainTimesSampleInDoubleNarrowedToFloatOnBothChannels)
{
    const ValueCase cases[] = {
        {"half of 0.8", 0.5f, 0.8, 0.4f},
        {"full scale, negative", 1.0f, -1.0, -1.0f},
        {"gain 0", 0.0f, 0.8, 0.0f},
        // Formed in float (or with the sample narrowed first) this would be
        // 0x1.f75c9ep-17, one step lower.
        {"product rounded once", 0.3f, 5.0 / 99991.0, 0x1.f75cap-17f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int t = 0; t < loopLength; t++)
            state_->current().samples[t].store(c.sample, std::memory_order_relaxed);
        state_->gain = c.gain;
        state_->position = 5;
        const auto buffer = play(3);
        for (float value : buffer)
            EXPECT_EQ(value, c.expected);
    }
}

// Two streams' states are independent: the callback touches only the state
// it is handed.
TEST_F(CallbackTest, PlaysOnlyTheStateItIsHanded)
{
    auto other = std::make_unique<PlaybackState>();
    other->gain = 1.0f;
    other->position = 10;
    for (int t = 0; t < loopLength; t++)
        other->current().samples[t].store(-0.25, std::memory_order_relaxed);
    fillWithPositions();
    state_->gain = 1.0f;
    state_->position = 0;

    const auto buffer = play(4);

    EXPECT_EQ(buffer[6], 3 / 32768.0f);
    EXPECT_EQ(other->position, 10);
    EXPECT_EQ(state_->position, 4);
}
} // namespace
