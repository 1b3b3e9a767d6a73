// The audio output: one PortAudio stream on the default output device (or
// the one the user named), two channels of 32-bit floats at the engine's
// rate, playing the loop being played as an endless circle.
#pragma once

#include "engine/engine.h"

#include <portaudio.h>

#include <array>
#include <atomic>
#include <string>
#include <cstddef>

namespace skyhum::audio
{
constexpr int outputChannels = 2;
constexpr unsigned long framesPerBuffer = 1024;

// Everything the audio callback reads, handed to it through PortAudio's
// userData: two loops, the index of the one to play, the gain, and the play
// position, which only the callback moves while a stream runs and which
// stays where Stop left it, so that Play goes on from there.
//
// Two loops so that another data set can take over between two buffers:
// the GUI thread blends the new set into the loop not being played, then
// stores its index in `chosen`. At the start of each buffer the callback
// loads `chosen` and publishes it in `reading`, and reads only that loop for
// the whole buffer; so once `reading` equals `chosen` (or no stream runs)
// the other loop is free to be written.
struct PlaybackState
{
    std::array<engine::PlayedLoop, 2> loops;
    std::atomic<int> chosen{0};
    std::atomic<int> reading{0};
    std::atomic<float> gain{0.0f};
    int position = 0;

    // GUI thread: the loop being played, where the blends of the controls go.
    engine::PlayedLoop& current() { return loops[static_cast<std::size_t>(chosen.load(std::memory_order_relaxed))]; }
    const engine::PlayedLoop& current() const
    {
        return loops[static_cast<std::size_t>(chosen.load(std::memory_order_relaxed))];
    }
    // GUI thread: the loop not being played, and whether the callback may
    // still be reading it (`streamRuns`: a stream is open).
    engine::PlayedLoop& spare() { return loops[static_cast<std::size_t>(1 - chosen.load(std::memory_order_relaxed))]; }
    bool spareFree(bool streamRuns) const
    {
        return !streamRuns || reading.load(std::memory_order_acquire) == chosen.load(std::memory_order_relaxed);
    }
    // GUI thread: the spare loop becomes the one played, from the callback's
    // next buffer on.
    void swap() { chosen.store(1 - chosen.load(std::memory_order_relaxed), std::memory_order_release); }
};

class AudioOutput
{
public:
    // Initialises PortAudio, chooses the output device (`deviceName`, or the
    // default output when empty) and prints the channel line. A machine
    // without audio still gets an object; Play then fails and says why.
    explicit AudioOutput(std::string deviceName = {});
    // Closes an open stream and terminates PortAudio.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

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
};

// Plays the chosen loop of `state` from state.position as an endless circle, scaled by
// state.gain, the same value on every channel. userData is the
// PlaybackState. Only computes: no lock, no allocation, no I/O.
int playLoop(const void* input, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo* timeInfo,
             PaStreamCallbackFlags statusFlags, void* userData);
} // namespace skyhum::audio
