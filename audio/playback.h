// The one audio output stream: the loop being played, on the default output
// device, 2 channels of 32-bit floats at 5996 frames per second.
#pragma once

#include <portaudio.h>

// The open stream, or null when none is open. At most one is ever open.
extern PaStream* stream;
// Filled once by audioSetup() for the default output device.
extern PaStreamParameters outputParameters;

// Initialises PortAudio and fills outputParameters; prints the channel line.
void audioSetup();
// Opens and starts the stream unless one is open already. Returns false, with
// PortAudio's error text on stderr, when no stream could be started.
bool startPlayback();
// Stops and closes the stream, if one is open.
void stopPlayback();
// Closes an open stream and terminates PortAudio.
void audioTeardown();

// Plays sound_out as an endless circle from pbp, scaled by masterVolume, the
// same value on every channel. Takes no lock, allocates nothing.
int ifftCallback(const void* input, void* output, unsigned long frameCount,
                 const PaStreamCallbackTimeInfo* timeInfo,
                 PaStreamCallbackFlags statusFlags, void* userData);
