// The audio output: one PortAudio stream on the default output device (or
// the one the user named), two channels of 32-bit floats at the engine's
// rate, playing a PlaybackState's loops by the hand-over's rule.
#pragma once

#include "buffer_frames.h"
#include "loop_handover.h"

#include <portaudio.h>

#include <string>

namespace skyhum::audio
{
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
    // Returns false, with what is missing on stderr unless `quietly`, when
    // no stream could be started. `state` must outlive the stream.
    bool start(PlaybackState& state, bool quietly = false);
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

// The stream's callback: playBuffer on the PlaybackState that is its
// userData, for as long as the stream runs.
int playLoop(const void* input, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo* timeInfo,
             PaStreamCallbackFlags statusFlags, void* userData);
} // namespace skyhum::audio
