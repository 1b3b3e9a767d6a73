/*
 * Both lookups walk PortAudio's device indices in ascending order and pass over input-only
 * devices; findOutputDevice needs the library already running, while listOutputDevices starts and
 * ends it around its own walk.
 */
#include "output_devices.h"

#include "library_diagnostics.h"

namespace skyhum::audio
{
namespace
{
std::vector<std::string> outputDeviceNames()
{
    std::vector<std::string> names;
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex index = 0; index < count; index++)
    {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
        if (info != nullptr && info->maxOutputChannels > 0)
            names.emplace_back(info->name);
    }
    return names;
}
} // namespace

PaDeviceIndex findOutputDevice(const std::string& name)
{
    if (name.empty())
        return Pa_GetDefaultOutputDevice();
    // A negative count, PortAudio's error code, skips the loop and ends in paNoDevice. Names must
    // match exactly, and of two equal ones the lower index wins.
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex index = 0; index < count; index++)
    {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
        if (info != nullptr && info->maxOutputChannels > 0 && name == info->name)
            return index;
    }
    return paNoDevice;
}

std::optional<std::vector<std::string>> listOutputDevices()
{
    silenceAudioLibraryDiagnostics();
    if (Pa_Initialize() != paNoError)
        return std::nullopt;
    // Copied into strings before Pa_Terminate, which frees the device infos.
    auto names = outputDeviceNames();
    Pa_Terminate();
    return names;
}
} // namespace skyhum::audio
