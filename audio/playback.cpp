#include "playback.h"

#include "engine/engine.h"
#include "library_diagnostics.h"

#include <cstdio>
#include <iostream>

PaStream* stream = nullptr;
PaStreamParameters outputParameters{};

namespace
{
bool initialised = false;

void reportError(const char* what, PaError error)
{
    std::fprintf(stderr, "skyhum: %s: %s\n", what, Pa_GetErrorText(error));
}
} // namespace

void audioSetup()
{
    silenceAudioLibraryDiagnostics();
    const PaError error = Pa_Initialize();
    initialised = error == paNoError;
    if (!initialised)
        reportError("cannot initialise audio", error);

    outputParameters.device = initialised ? Pa_GetDefaultOutputDevice() : paNoDevice;
    outputParameters.channelCount = 2;
    std::cout << "Outputting on " << 2 << " channels" << std::endl;
    outputParameters.sampleFormat = paFloat32;

    const PaDeviceInfo* info = outputParameters.device != paNoDevice ? Pa_GetDeviceInfo(outputParameters.device) : nullptr;
    if (info == nullptr)
        std::fprintf(stderr, "skyhum: no audio output device found\n");
    outputParameters.suggestedLatency = info != nullptr ? info->defaultLowOutputLatency : 0.0;
    outputParameters.hostApiSpecificStreamInfo = nullptr;
}

bool startPlayback()
{
    if (stream != nullptr)
        return true;

    PaStream* opened = nullptr;
    PaError error = initialised ? Pa_OpenStream(&opened, nullptr, &outputParameters, 5996.0, 1024, paNoFlag, ifftCallback, nullptr)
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
    stream = opened;
    return true;
}

void stopPlayback()
{
    if (stream == nullptr)
        return;
    // Aborted rather than stopped: stopping waits for the buffer being
    // played (up to 1024 frames, 0.17 s at this rate), which ALSA then drops
    // anyway, and a show tool that sends play and stop in turn would hold
    // the GUI thread that long for each stop.
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    stream = nullptr;
}

void audioTeardown()
{
    if (stream != nullptr)
    {
        Pa_CloseStream(stream);
        stream = nullptr;
    }
    if (initialised)
        Pa_Terminate();
    initialised = false;
}

int ifftCallback(const void*, void* output, unsigned long frameCount,
                 const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*)
{
    auto* out = static_cast<float*>(output);
    const int channels = outputParameters.channelCount;
    for (unsigned long f = 0; f < frameCount; f++)
    {
        const double gain = masterVolume.load(std::memory_order_relaxed);
        const auto value = static_cast<float>(gain * sound_out[pbp].load(std::memory_order_relaxed));
        for (int c = 0; c < channels; c++)
            *out++ = value;
        pbp++;
        if (pbp > 17987)
            pbp -= 17988;
    }
    return paContinue;
}
