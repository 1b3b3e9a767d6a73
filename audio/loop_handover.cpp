// The hand-over's word, changed only by compare-and-swap, and the callback's
// rule.
#include "loop_handover.h"

#include "engine/crossfade.h"

#include <optional>

namespace skyhum::audio
{
namespace
{
// Changes the word as `change` says (when it gives nothing, the word stays
// as it is), again from the new word whenever the other thread changed it
// in between. Returns the word as it now is.
template <typename Change>
LoopUse changeUse(std::atomic<unsigned>& use, Change change)
{
    unsigned word = use.load(std::memory_order_acquire);
    for (;;)
    {
        const std::optional<LoopUse> next = change(LoopUse::of(word));
        if (!next)
            return LoopUse::of(word);
        if (use.compare_exchange_weak(word, next->word(), std::memory_order_acq_rel, std::memory_order_acquire))
            return *next;
    }
}
} // namespace

int PlaybackState::freeLoop()
{
    int free = 0;
    changeUse(use, [&free](LoopUse now) -> std::optional<LoopUse> {
        for (int loop = 0; loop < loopCount; loop++)
            if (!now.reads(loop))
            {
                free = loop;
                return std::nullopt;
            }
        // A crossfade holds two loops and the third waits to play after it:
        // unchosen before the callback takes it, it is free.
        free = now.chosen;
        now.chosen = now.playing;
        return now;
    });
    return free;
}

void PlaybackState::choose(int loop)
{
    changeUse(use, [loop](LoopUse now) -> std::optional<LoopUse> {
        now.chosen = loop;
        return now;
    });
}

void PlaybackState::settle()
{
    changeUse(use, [](LoopUse now) -> std::optional<LoopUse> {
        now.playing = now.chosen;
        now.leaving = LoopUse::none;
        return now;
    });
    fadedFrames = 0;
}

namespace
{
// The callback's part of the word: at a buffer's start, the chosen loop
// becomes the one played, and the one it leaves is kept for the crossfade
// when there is one. Returns what the buffer reads.
LoopUse takeChoice(PlaybackState& state, int fadeFrames)
{
    bool taken = false;
    const LoopUse use = changeUse(state.use, [&taken, fadeFrames](LoopUse now) -> std::optional<LoopUse> {
        taken = now.leaving == LoopUse::none && now.chosen != now.playing;
        if (!taken)
            return std::nullopt;
        now.leaving = fadeFrames > 0 ? now.playing : LoopUse::none;
        now.playing = now.chosen;
        return now;
    });
    if (taken)
    {
        state.fadedFrames = 0;
        state.fadeLength = fadeFrames;
    }
    return use;
}

// The crossfade is over: the loop it left is free again.
void endCrossfade(PlaybackState& state)
{
    changeUse(state.use, [](LoopUse now) -> std::optional<LoopUse> {
        now.leaving = LoopUse::none;
        return now;
    });
}
} // namespace

void playBuffer(PlaybackState& state, float* out, unsigned long frameCount)
{
    int position = state.position;
    LoopUse use = takeChoice(state, state.fadeFrames.load(std::memory_order_relaxed));
    const engine::PlayedLoop& loop = state.loops[static_cast<std::size_t>(use.playing)];
    for (unsigned long f = 0; f < frameCount; f++)
    {
        double sample = loop.samples[static_cast<size_t>(position)].load(std::memory_order_relaxed);
        if (use.leaving != LoopUse::none)
        {
            // Frame n of the crossfade (from 1) takes n / fadeLength of the
            // new loop and the rest of the old; the last is the new alone.
            const double left =
                state.loops[static_cast<std::size_t>(use.leaving)].samples[static_cast<size_t>(position)].load(
                    std::memory_order_relaxed);
            sample = engine::crossfaded(left, sample, ++state.fadedFrames, state.fadeLength);
            if (state.fadedFrames == state.fadeLength)
            {
                endCrossfade(state);
                use.leaving = LoopUse::none;
            }
        }
        const float value = engine::playedSample(sample, state.gain.load(std::memory_order_relaxed));
        for (int c = 0; c < outputChannels; c++)
            *out++ = value;
        if (++position == engine::loopLength)
            position = 0;
    }
    state.position = position;
}
} // namespace skyhum::audio
