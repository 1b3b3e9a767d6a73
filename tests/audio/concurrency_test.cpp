// The audio callback running while the GUI thread blends new loops, each
// into a loop the callback does not read, and moves the gain, or runs
// synthesis passes on the engine's worker pool, as when sliders are dragged
// during playback. Built with -fsanitize=thread this also shows that the
// hand-overs are free of data races.
#include "audio/audio_output.h"
#include "core/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using skyhum::engine::loopLength;

class BlendWhilePlayingTest : public ::testing::Test
{
protected:
    // Plays one buffer of `buffer.size() / 2` frames, as the stream does.
    void play(std::vector<float>& buffer)
    {
        skyhum::audio::playLoop(nullptr, buffer.data(), buffer.size() / 2, nullptr, 0, state_.get());
    }

    // A blend played from the callback's next buffer on, as the program
    // plays a change.
    void blendNext(float position)
    {
        state_->playNext([this, position](skyhum::engine::PlayedLoop& loop) { engine_.blend(1, position, loop); });
    }

    // The program's start-up, its first (silent) blend handed over too.
    static skyhum::engine::Engine startedEngine(skyhum::audio::PlaybackState& state)
    {
        std::optional<skyhum::engine::Engine> engine;
        state.playNext([&engine](skyhum::engine::PlayedLoop& loop) {
            engine.emplace(skyhum::core::startEngine(skyhum::core::readSetToPlay({}), loop, nullptr));
        });
        return std::move(*engine);
    }

    std::unique_ptr<skyhum::audio::PlaybackState> state_ = std::make_unique<skyhum::audio::PlaybackState>();
    skyhum::engine::Engine engine_ = startedEngine(*state_);
};

TEST_F(BlendWhilePlayingTest, EveryFramePlaysOneOfTheBlendedLoopsAtOneOfTheGains)
{
    // Configuration 1 at position 0 is model 0's loop, at position 1 model
    // 1's, both without arithmetic on the samples.
    const std::array<float, 3> gains{0.25f, 0.5f, 1.0f};
    std::vector<std::array<float, 6>> allowed(loopLength);
    for (int t = 0; t < loopLength; t++)
        for (int g = 0; g < 3; g++)
            for (int m = 0; m < 2; m++)
                allowed[t][g * 2 + m] = static_cast<float>(static_cast<double>(gains[g]) * engine_.loop(m)[t]);
    ASSERT_NE(engine_.loop(0)[1000], engine_.loop(1)[1000]) << "the two loops must differ to tell them apart";

    blendNext(0.0f);
    state_->gain = gains[0];
    state_->position = 0;

    std::atomic<bool> blending{true};
    std::thread blender([&] {
        for (int i = 0; i < 60; i++)
            blendNext(i % 2 == 0 ? 1.0f : 0.0f);
        blending = false;
    });

    long buffers = 0;
    long wrongFrames = 0;
    long unequalFrames = 0;
    long positionErrors = 0;
    std::thread audio([&] {
        std::vector<float> buffer(1024 * 2);
        while (blending || buffers < 50)
        {
            const int start = state_->position;
            play(buffer);
            buffers++;
            if (state_->position != (start + 1024) % loopLength)
                positionErrors++;
            for (int f = 0; f < 1024; f++)
            {
                const float left = buffer[2 * f];
                if (buffer[2 * f + 1] != left)
                    unequalFrames++;
                const auto& candidates = allowed[(start + f) % loopLength];
                bool found = false;
                for (float candidate : candidates)
                    found = found || candidate == left;
                if (!found)
                    wrongFrames++;
            }
        }
    });

    for (int i = 0; blending; i++)
    {
        state_->gain = gains[i % 3];
        std::this_thread::yield();
    }
    blender.join();
    audio.join();

    EXPECT_GE(buffers, 50);
    EXPECT_EQ(positionErrors, 0);
    EXPECT_EQ(unequalFrames, 0);
    EXPECT_EQ(wrongFrames, 0) << "of " << buffers * 1024 << " frames";
}

// A drag of the peak-width or band slider: a full pass and a blend per
// notification, back to back, while the callback plays.
TEST_F(BlendWhilePlayingTest, PassesBackToBackOnTheWorkerPoolLeaveTheCallbackPlayingBoundedSound)
{
    blendNext(0.0f);
    state_->gain = 0.5f;
    state_->position = 0;

    std::atomic<bool> dragging{true};
    std::thread gui([&] {
        for (int i = 0; i < 12; i++)
        {
            engine_.synthesise({40, 2999 - 100 * (i % 4), 0.2 + 0.07 * i});
            blendNext(0.0f);
        }
        dragging = false;
    });

    long buffers = 0, badFrames = 0, positionErrors = 0;
    std::thread audio([&] {
        std::vector<float> buffer(1024 * 2);
        while (dragging || buffers < 50)
        {
            const int start = state_->position;
            play(buffer);
            buffers++;
            positionErrors += state_->position != (start + 1024) % loopLength;
            for (int f = 0; f < 1024; f++)
            {
                const float left = buffer[2 * f];
                // Every loop is scaled to at most 1, and the gain is 0.5.
                badFrames += !(std::fabs(left) <= 0.5f) || buffer[2 * f + 1] != left;
            }
        }
    });
    gui.join();
    audio.join();

    EXPECT_GE(buffers, 50);
    EXPECT_EQ(positionErrors, 0);
    EXPECT_EQ(badFrames, 0) << "of " << buffers * 1024 << " frames";
    // The last blend is what plays now: model 0's loop of the last pass.
    for (int t = 0; t < loopLength; t++)
        ASSERT_EQ(state_->current().samples[t].load(), engine_.loop(0)[t]) << t;
}
} // namespace

// The GUI thread writing loop after loop while the callback plays, at once
// or crossfading: it only ever writes a loop the callback does not read.
// Each write first fills the loop with a poison value, then with its own;
// a frame read from a loop being written would carry the poison. At once,
// a new loop takes over at a buffer's start: no buffer holds two loops.
TEST(LoopHandOverTest, NoLoopIsWrittenWhileTheCallbackReadsIt)
{
    constexpr double poison = 1.0e9;
    constexpr int writes = 400;
    for (const int fadeFrames : {0, 120})
    {
        SCOPED_TRACE(fadeFrames);
        auto state = std::make_unique<skyhum::audio::PlaybackState>();
        state->gain = 1.0f;
        state->fadeFrames = fadeFrames;

        std::atomic<bool> writing{true};
        std::thread gui([&] {
            for (int i = 1; i <= writes; i++)
                state->playNext([i](skyhum::engine::PlayedLoop& loop) {
                    for (auto& sample : loop.samples)
                        sample.store(poison, std::memory_order_relaxed);
                    for (auto& sample : loop.samples)
                        sample.store(i / 1024.0, std::memory_order_relaxed);
                });
            writing = false;
        });

        long poisoned = 0;
        long torn = 0;
        long buffers = 0;
        std::vector<float> buffer(64 * 2);
        while (writing || buffers < 100)
        {
            skyhum::audio::playLoop(nullptr, buffer.data(), 64, nullptr, 0, state.get());
            buffers++;
            for (const float value : buffer)
                poisoned += !(std::fabs(value) <= writes / 1024.0f);
            torn += fadeFrames == 0 && std::count(buffer.begin(), buffer.end(), buffer.front()) != 64 * 2;
        }
        gui.join();
        // The last choice is taken at the next buffer, after any crossfade.
        for (int b = 0; b < 5; b++)
            skyhum::audio::playLoop(nullptr, buffer.data(), 64, nullptr, 0, state.get());
        const float last = buffer.back();

        EXPECT_EQ(poisoned, 0) << "of " << buffers * 64 << " frames";
        EXPECT_EQ(torn, 0) << "of " << buffers << " buffers";
        EXPECT_EQ(last, writes / 1024.0f) << "the last loop written plays in the end";
    }
}
