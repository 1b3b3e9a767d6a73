// The hand-over between the GUI thread and the audio callback: three loops,
// one word saying which of them the callback reads and which it should
// play next, and the rule by which the callback plays them. No device here:
// the callback's rule runs as well on a buffer a test hands it.
#pragma once

#include "engine/played_loop.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace skyhum::audio
{
// Every frame carries the same value on each channel.
constexpr int outputChannels = 2;
// Three loops: the one playing, the one a crossfade leaves, and one for the
// GUI thread to write the next into.
constexpr int loopCount = 3;

// Which loops the callback reads and which one it should play, in one word
// so that both threads see the three together: the GUI thread writes a
// loop the word does not name and then names it `chosen`; the callback,
// at the start of a buffer, takes `chosen` as the loop it plays
// (`playing`) and, while it crossfades, keeps reading the one it played
// before (`leaving`). Both change the word only by compare-and-swap, so
// neither ever loses the other's part of it.
struct LoopUse
{
    static constexpr int none = 3;
    int chosen = 0;
    int playing = 0;
    int leaving = none;

    static LoopUse of(unsigned word)
    {
        return {static_cast<int>(word & 3u), static_cast<int>((word >> 2) & 3u), static_cast<int>((word >> 4) & 3u)};
    }
    unsigned word() const
    {
        return static_cast<unsigned>(chosen) | static_cast<unsigned>(playing) << 2 |
               static_cast<unsigned>(leaving) << 4;
    }
    bool reads(int loop) const { return loop == chosen || loop == playing || loop == leaving; }
};

// Everything the audio callback reads, handed to it through the stream's
// userData: the loops and which of them to play, the gain, the crossfade's
// length, and the play position, which only the callback moves while a
// stream runs and which stays where Stop left it, so that Play goes on
// from there.
//
// Every new loop takes over between two buffers, whether at once or
// faded to: the GUI thread writes it into a loop the callback does not read
// and then chooses it (playNext), so no loop is ever written while the
// callback reads it. At the start of a buffer the callback plays the chosen
// loop from there on, at once or, when `fadeFrames` is above 0, through a
// linear crossfade of that many frames from the loop it played, at the
// same play position. While a crossfade runs the callback takes no newer
// choice; it takes the latest at the first buffer after it.
struct PlaybackState
{
    std::array<engine::PlayedLoop, loopCount> loops;
    std::atomic<unsigned> use{LoopUse{}.word()};
    std::atomic<float> gain{0.0f};
    // 0: a new loop plays from the next buffer on, with nothing between.
    std::atomic<int> fadeFrames{0};
    int position = 0;
    // The callback's own: the running crossfade's length, and how far it
    // has come.
    int fadeLength = 0;
    int fadedFrames = 0;

    // The loop chosen last: the one playing, or about to.
    const engine::PlayedLoop& current() const { return loops[static_cast<std::size_t>(chosenLoop())]; }
    int chosenLoop() const { return LoopUse::of(use.load(std::memory_order_acquire)).chosen; }

    // GUI thread: the one way the sound changes. `write` fills the loop it
    // is given (an engine::PlayedLoop& the callback does not read), which
    // then plays from the callback's next buffer on (or when a running
    // crossfade ends).
    template <typename Write>
    void playNext(Write&& write)
    {
        const int loop = freeLoop();
        write(loops[static_cast<std::size_t>(loop)]);
        choose(loop);
    }

    // The two halves of playNext. freeLoop: a loop the callback neither
    // reads nor is about to, free to be written until it is chosen. There
    // always is one: when the crossfade holds two and a third is chosen but
    // not yet taken, the choice is taken back (the latest choice wins
    // anyway) and that loop is the free one.
    int freeLoop();
    void choose(int loop);
    // GUI thread, while no stream runs: the chosen loop plays from the
    // first buffer on, with no crossfade left over from before.
    void settle();
};

// The callback's rule: `frames` frames of the chosen loop of `state` from
// state.position as an endless circle, crossfading from the loop before it
// when asked to, scaled by state.gain, the same value on every channel.
// Only computes: no lock, no allocation, no I/O.
void playBuffer(PlaybackState& state, float* out, unsigned long frames);
} // namespace skyhum::audio
