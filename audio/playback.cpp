#include "playback.h"

#include "library_diagnostics.h"

#include <cstdio>
#include <iostream>

namespace skyhum::audio
{
namespace
{
void reportError(const char* what, PaError error)
{
    std::fprintf(stderr, "skyhum: %s: %s\n", what, Pa_GetErrorText(error));
}
} // namespace

AudioOutput::AudioOutput()
{
    silenceAudioLibraryDiagnostics();
    const PaError error = Pa_Initialize();
    initialised_ = error == paNoError;
    if (!initialised_)
        reportError("cannot initialise audio", error);

    parameters_.device = initialised_ ? Pa_GetDefaultOutputDevice() : paNoDevice;
    parameters_.channelCount = outputChannels;
    std::cout << "Outputting on " << outputChannels << " channels" << std::endl;
    parameters_.sampleFormat = paFloat32;

    const PaDeviceInfo* info = parameters_.device != paNoDevice ? Pa_GetDeviceInfo(parameters_.device) : nullptr;
    if (info == nullptr)
        std::fprintf(stderr, "skyhum: no audio output device found\n");
    parameters_.suggestedLatency = info != nullptr ? info->defaultLowOutputLatency : 0.0;
    parameters_.hostApiSpecificStreamInfo = nullptr;
}

AudioOutput::~AudioOutput()
{
    if (stream_ != nullptr)
    {
        Pa_CloseStream(stream_);
        stream_ = nullptr;
    }
    if (initialised_)
        Pa_Terminate();
}

bool AudioOutput::start(PlaybackState& state)
{
    if (stream_ != nullptr)
        return true;

    PaStream* opened = nullptr;
    PaError error = initialised_ ? Pa_OpenStream(&opened, nullptr, &parameters_, engine::sampleRate, framesPerBuffer,
                                                 paNoFlag, playLoop, &state)
                                 : paNotInitialized;
    if (error != paNoError)
    {
        reportError("cannot open the audio output", error);
        return false;
    }
    error = Pa_StartStream(opened);
    if (error != paNoError)
    {
        reportError("cannot start the audio output", error);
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

int playLoop(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags, void* userData)
{
    auto& state = *static_cast<PlaybackState*>(userData);
    auto* out = static_cast<float*>(output);
    int position = state.position;
    const int chosen = state.chosen.load(std::memory_order_acquire);
    state.reading.store(chosen, std::memory_order_release);
    const engine::PlayedLoop& loop = state.loops[static_cast<std::size_t>(chosen)];
    for (unsigned long f = 0; f < frameCount; f++)
    {
        const float value = engine::playedSample(
            loop.samples[static_cast<size_t>(position)].load(std::memory_order_relaxed),
            state.gain.load(std::memory_order_relaxed));
        for (int c = 0; c < outputChannels; c++)
            *out++ = value;
        if (++position == engine::loopLength)
            position = 0;
    }
    state.position = position;
    return paContinue;
}
} // namespace skyhum::audio
