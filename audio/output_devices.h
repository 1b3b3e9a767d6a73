// The output devices PortAudio offers, by the names a user gives on the
// command line (--list-audio-devices, --audio-device NAME).
#pragma once

#include <portaudio.h>

#include <optional>
#include <string>
#include <vector>

namespace skyhum::audio
{
// With PortAudio initialised: the device called `name`, or the default
// output device when `name` is empty; paNoDevice when there is none.
PaDeviceIndex findOutputDevice(const std::string& name);

// Initialises PortAudio for the look and terminates it again: the names of
// every device that can play, in PortAudio's order. Nothing when PortAudio
// cannot start.
std::optional<std::vector<std::string>> listOutputDevices();
} // namespace skyhum::audio
