// The audio callback on its own, without a device: which loop samples a
// buffer plays, where it leaves the play position, and the values it writes.
#include "audio/audio_output.h"
#include "engine/crossfade.h"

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
        state_->playNext([](skyhum::engine::PlayedLoop& loop) {
            for (int t = 0; t < loopLength; t++)
                loop.samples[t].store(t / 32768.0, std::memory_order_relaxed);
        });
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
        state_->playNext([&c](skyhum::engine::PlayedLoop& loop) {
            for (auto& sample : loop.samples)
                sample.store(c.sample, std::memory_order_relaxed);
        });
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
    other->playNext([](skyhum::engine::PlayedLoop& loop) {
        for (auto& sample : loop.samples)
            sample.store(-0.25, std::memory_order_relaxed);
    });
    fillWithPositions();
    state_->gain = 1.0f;
    state_->position = 0;

    const auto buffer = play(4);

    EXPECT_EQ(buffer[6], 3 / 32768.0f);
    EXPECT_EQ(other->position, 10);
    EXPECT_EQ(state_->position, 4);
}
} // namespace

// --- Going over to another loop --------------------------------------------
namespace
{
using skyhum::engine::crossfaded;
using skyhum::audio::LoopUse;

// Loops that each hold one value everywhere, so a frame tells which loops
// it came from and in what shares.
class LoopChangeTest : public ::testing::Test
{
protected:
    void SetUp() override { fresh(); }

    // A state that has played nothing, its loops filled.
    void fresh()
    {
        state_ = std::make_unique<PlaybackState>();
        state_->gain = 1.0f;
        for (int loop = 0; loop < skyhum::audio::loopCount; loop++)
            fill(loop, valueOf(loop));
    }

    static double valueOf(int loop) { return 0.25 * (loop + 1); }

    void fill(int loop, double value)
    {
        for (auto& sample : state_->loops[static_cast<std::size_t>(loop)].samples)
            sample.store(value, std::memory_order_relaxed);
    }

    // The left channel of one buffer.
    std::vector<float> play(unsigned long frames)
    {
        std::vector<float> buffer(frames * 2);
        skyhum::audio::playLoop(nullptr, buffer.data(), frames, nullptr, 0, state_.get());
        std::vector<float> left(frames);
        for (unsigned long f = 0; f < frames; f++)
            left[f] = buffer[2 * f];
        return left;
    }

    LoopUse use() const { return LoopUse::of(state_->use.load()); }

    std::unique_ptr<PlaybackState> state_ = std::make_unique<PlaybackState>();
};

// What the callback should play from `from` to `to` over `fade` frames
// (0: at once), starting at a buffer's first frame.
std::vector<float> expectedChange(double from, double to, int fade, std::size_t frames)
{
    std::vector<float> expected;
    for (std::size_t f = 0; f < frames; f++)
    {
        const int n = static_cast<int>(f) + 1;
        expected.push_back(static_cast<float>(n <= fade ? crossfaded(from, to, n, fade) : to));
    }
    return expected;
}

struct ChangeCase
{
    const char* name;
    int fadeFrames;
    std::vector<unsigned long> buffers; // the buffers the change is played in
};

TEST_F(LoopChangeTest, AChosenLoopPlaysFromTheNextBufferAtOnceOrThroughALinearCrossfade)
{
    const ChangeCase cases[] = {
        {"at once", 0, {1024}},
        {"120 frames inside one buffer", 120, {1024}},
        {"120 frames over buffers of 64", 120, {64, 64, 64}},
        {"a crossfade ending on a buffer's last frame", 128, {128, 16}},
        {"one frame", 1, {4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fresh();
        state_->fadeFrames = c.fadeFrames;
        state_->position = 17900; // the crossfade goes on across the loop's end
        EXPECT_EQ(play(16), std::vector<float>(16, static_cast<float>(valueOf(0))));

        const int next = state_->freeLoop();
        ASSERT_NE(next, 0);
        state_->choose(next);
        std::vector<float> played;
        for (const unsigned long frames : c.buffers)
        {
            const auto buffer = play(frames);
            played.insert(played.end(), buffer.begin(), buffer.end());
        }
        EXPECT_EQ(played, expectedChange(valueOf(0), valueOf(next), c.fadeFrames, played.size()));
        EXPECT_EQ(use().leaving, LoopUse::none) << "the old loop is free once the crossfade is over";
        EXPECT_EQ(use().playing, next);
    }
}

// A choice made during a crossfade is heard once the crossfade is over, at
// the next buffer, fading from the loop the first one went to; the loops
// the callback reads are never offered for writing meanwhile.
TEST_F(LoopChangeTest, AChoiceDuringACrossfadeWaitsForItsEndAndItsLoopsAreNeverFree)
{
    state_->fadeFrames = 120;
    const int first = state_->freeLoop();
    state_->choose(first);
    play(64); // half way through the crossfade from loop 0

    const int second = state_->freeLoop();
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    fill(second, 0.875);
    state_->choose(second);

    // Every loop is now read or chosen: the choice not yet heard is taken
    // back, and its loop is the free one.
    const int third = state_->freeLoop();
    EXPECT_EQ(third, second);
    EXPECT_EQ(use().chosen, first);
    fill(third, -0.5);
    state_->choose(third);

    const auto rest = play(64);
    const auto expectedRest = [&] {
        std::vector<float> e;
        for (int n = 65; n <= 128; n++)
            e.push_back(static_cast<float>(n <= 120 ? crossfaded(valueOf(0), valueOf(first), n, 120) : valueOf(first)));
        return e;
    }();
    EXPECT_EQ(rest, expectedRest) << "the running crossfade ends undisturbed";
    EXPECT_EQ(play(240), expectedChange(valueOf(first), -0.5, 120, 240));
}

// Play after Stop starts with the loop chosen last, whatever was left of a
// crossfade when the stream stopped.
TEST_F(LoopChangeTest, SettlingStartsTheChosenLoopWithoutACrossfade)
{
    state_->fadeFrames = 120;
    const int next = state_->freeLoop();
    state_->choose(next);
    play(30);
    const int last = state_->freeLoop();
    state_->choose(last);

    state_->settle();
    EXPECT_EQ(play(8), std::vector<float>(8, static_cast<float>(valueOf(last))));
}
} // namespace
