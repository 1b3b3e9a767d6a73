#include "playback.h"

#include "library_diagnostics.h"
#include "output_devices.h"

#include <cstdio>
#include <iostream>
#include <optional>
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

bool AudioOutput::start(PlaybackState& state)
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
        reportMissing("cannot open the audio output", error, deviceName_);
        return false;
    }
    error = Pa_StartStream(opened);
    if (error != paNoError)
    {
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
    const int chosen = chosenLoop();
    use.store(LoopUse{chosen, chosen, LoopUse::none}.word(), std::memory_order_release);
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

int playLoop(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags, void* userData)
{
    auto& state = *static_cast<PlaybackState*>(userData);
    auto* out = static_cast<float*>(output);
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
    return paContinue;
}
} // namespace skyhum::audio
