// The audio output: one PortAudio stream on the default output device (or
// the one the user named), two channels of 32-bit floats at the engine's
// rate, playing the loop being played as an endless circle.
#pragma once

#include "engine/crossfade.h"
#include "engine/engine.h"

#include <portaudio.h>

#include <array>
#include <atomic>
#include <string>
#include <cstddef>

namespace skyhum::audio
{
constexpr int outputChannels = 2;
// Frames per buffer, unless the user asks for fewer (--buffer-frames).
constexpr unsigned long framesPerBuffer = 1024;
constexpr unsigned long fewestFramesPerBuffer = 64;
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

// Everything the audio callback reads, handed to it through PortAudio's
// userData: the loops and which of them to play, the gain, the crossfade's
// length, and the play position, which only the callback moves while a
// stream runs and which stays where Stop left it, so that Play goes on
// from there.
//
// A new loop takes over between two buffers: the GUI thread writes it into
// a loop the callback does not read (freeLoop) and then chooses it. At the
// start of a buffer the callback plays the chosen loop from there on, at
// once or, when `fadeFrames` is above 0, through a linear crossfade of that
// many frames from the loop it played, at the same play position. While a
// crossfade runs the callback takes no newer choice; it takes the latest
// at the first buffer after it.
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

    // GUI thread: the chosen loop, which the controls' blends rewrite in
    // place when no crossfade is asked for.
    engine::PlayedLoop& current() { return loops[static_cast<std::size_t>(chosenLoop())]; }
    const engine::PlayedLoop& current() const { return loops[static_cast<std::size_t>(chosenLoop())]; }
    int chosenLoop() const { return LoopUse::of(use.load(std::memory_order_acquire)).chosen; }

    // GUI thread: a loop the callback neither reads nor is about to, free
    // to be written until it is chosen. There always is one: when the
    // crossfade holds two and a third is chosen but not yet taken, the
    // choice is taken back (the latest choice wins anyway) and that loop is
    // the free one.
    int freeLoop();
    // GUI thread: `loop` plays from the callback's next buffer on (or when
    // a running crossfade ends).
    void choose(int loop);
    // GUI thread, while no stream runs: the chosen loop plays from the
    // first buffer on, with no crossfade left over from before.
    void settle();
};

class AudioOutput
{
public:
    // Initialises PortAudio, chooses the output device (`deviceName`, or the
    // default output when empty) and prints the channel line unless
    // `quiet` (a show's log then holds the trace lines alone). A machine
    // without audio still gets an object; Play then fails and says why.
    explicit AudioOutput(std::string deviceName = {}, bool quiet = false);
    // Closes an open stream and terminates PortAudio.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // The frames of each buffer: framesPerBuffer, or fewer for a quicker
    // answer to the controls. Takes effect at the next start().
    void setBufferFrames(unsigned long frames) { bufferFrames_ = frames; }

    // Opens and starts the stream on `state` unless one is open already.
    // Returns false, with what is missing on stderr, when no stream could be
    // started. `state` must outlive the stream.
    bool start(PlaybackState& state);
    // Stops and closes the stream, if one is open; the callback has then
    // returned for good.
    void stop();
    bool playing() const { return stream_ != nullptr; }

    // Polled on the thread that starts and stops: true, once, when the open
    // stream has ended by itself because the sound server or the device
    // went away. The stream is then closed, the loss said on stderr, and
    // the next start() looks for the devices anew.
    bool outputLost();

private:
    // Pa_Initialize and the choice of the device; and their undoing.
    void openLibrary();
    void closeLibrary();

    std::string deviceName_;
    bool initialised_ = false;
    PaStreamParameters parameters_{};
    PaStream* stream_ = nullptr;
    unsigned long bufferFrames_ = framesPerBuffer;
};

// Plays the chosen loop of `state` from state.position as an endless circle,
// crossfading from the loop before it when asked to, scaled by state.gain,
// the same value on every channel. userData is the PlaybackState. Only
// computes: no lock, no allocation, no I/O.
int playLoop(const void* input, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo* timeInfo,
             PaStreamCallbackFlags statusFlags, void* userData);
} // namespace skyhum::audio
