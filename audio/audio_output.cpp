// The PortAudio stream: opening, starting, stopping, noticing a lost output,
// and the callback PortAudio calls, which follows the hand-over's rule.
#include "audio_output.h"

#include "library_diagnostics.h"
#include "output_devices.h"

#include <cstdio>
#include <iostream>
#include <utility>

namespace skyhum::audio
{
namespace
{
void reportError(const char* what, PaError error)
{
    std::fprintf(stderr, "skyhum: %s: %s\n", what, Pa_GetErrorText(error));
}

// PortAudio's words for a server or device that cannot be reached ("Illegal
// combination of I/O devices", "Unanticipated host error") name no cause a
// user can act on; say what is missing instead.
std::string whatIsMissing(PaError error, const std::string& deviceName)
{
    switch (error)
    {
    case paInvalidDevice:
    case paDeviceUnavailable:
    case paBadIODeviceCombination:
    case paUnanticipatedHostError:
    case paNotInitialized:
    case paTimedOut:
        return deviceName.empty() ? "no sound server or audio device could be reached"
                                  : "the audio device '" + deviceName + "' could not be reached";
    default:
        return Pa_GetErrorText(error);
    }
}

void reportMissing(const char* what, PaError error, const std::string& deviceName)
{
    std::fprintf(stderr, "skyhum: %s: %s\n", what, whatIsMissing(error, deviceName).c_str());
}
} // namespace

AudioOutput::AudioOutput(std::string deviceName, bool quiet) : deviceName_(std::move(deviceName))
{
    silenceAudioLibraryDiagnostics();
    openLibrary();
    if (!quiet)
        std::cout << "Outputting on " << outputChannels << " channels" << std::endl;
    if (parameters_.device == paNoDevice)
        std::fprintf(stderr, "skyhum: no audio output device found\n");
}

AudioOutput::~AudioOutput()
{
    if (stream_ != nullptr)
    {
        Pa_CloseStream(stream_);
        stream_ = nullptr;
    }
    closeLibrary();
}

void AudioOutput::openLibrary()
{
    const PaError error = Pa_Initialize();
    initialised_ = error == paNoError;
    if (!initialised_)
        reportError("cannot initialise audio", error);

    parameters_.device = initialised_ ? findOutputDevice(deviceName_) : paNoDevice;
    parameters_.channelCount = outputChannels;
    parameters_.sampleFormat = paFloat32;
    const PaDeviceInfo* info = parameters_.device != paNoDevice ? Pa_GetDeviceInfo(parameters_.device) : nullptr;
    parameters_.suggestedLatency = info != nullptr ? info->defaultLowOutputLatency : 0.0;
    parameters_.hostApiSpecificStreamInfo = nullptr;
}

void AudioOutput::closeLibrary()
{
    if (initialised_)
        Pa_Terminate();
    initialised_ = false;
}

bool AudioOutput::start(PlaybackState& state, bool quietly)
{
    if (stream_ != nullptr)
        return true;

    // PortAudio learns the devices once, when it starts: a server that came
    // (back) after that is found only by starting it again.
    if (!initialised_ || parameters_.device == paNoDevice)
    {
        closeLibrary();
        openLibrary();
    }

    state.settle();
    PaStream* opened = nullptr;
    PaError error = initialised_ ? Pa_OpenStream(&opened, nullptr, &parameters_, engine::sampleRate, bufferFrames_,
                                                 paNoFlag, playLoop, &state)
                                 : paNotInitialized;
    if (error != paNoError)
    {
        if (!quietly)
            reportMissing("cannot open the audio output", error, deviceName_);
        return false;
    }
    error = Pa_StartStream(opened);
    if (error != paNoError)
    {
        if (!quietly)
            reportMissing("cannot start the audio output", error, deviceName_);
        Pa_CloseStream(opened);
        return false;
    }
    stream_ = opened;
    return true;
}

void AudioOutput::stop()
{
    if (stream_ == nullptr)
        return;
    // Aborted rather than stopped: stopping waits for the buffer being
    // played (up to 1024 frames, 0.17 s at this rate), which ALSA then drops
    // anyway, and a show tool that sends play and stop in turn would hold
    // the GUI thread that long for each stop.
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
    stream_ = nullptr;
}

// A stream stays active until it is stopped, unless its host ends it: ALSA's
// pulse device, when the sound server dies, fails the wait for room in the
// buffer, and PortAudio's ALSA thread then gives up and leaves the stream
// inactive. The callback itself never learns of it.
bool AudioOutput::outputLost()
{
    if (stream_ == nullptr || Pa_IsStreamActive(stream_) == 1)
        return false;
    Pa_CloseStream(stream_);
    stream_ = nullptr;
    // The devices PortAudio listed belong to the connection that died.
    closeLibrary();
    std::fprintf(stderr, "skyhum: the audio output was lost: %s; Play tries again\n",
                 deviceName_.empty() ? "the sound server or audio device went away"
                                     : ("the audio device '" + deviceName_ + "' went away").c_str());
    return true;
}

int playLoop(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags, void* userData)
{
    playBuffer(*static_cast<PlaybackState*>(userData), static_cast<float*>(output), frameCount);
    return paContinue;
}
} // namespace skyhum::audio
