// Keeps the sound libraries' own diagnostics off standard error. While
// PortAudio probes the devices, ALSA reports every card and plugin it cannot
// open ("cannot find card '0'", "Unknown PCM cards.pcm.*", /dev/dsp) and
// JACK that its server is not running: some eighty lines on every start
// that are no errors of this program and bury its own "skyhum:" lines.
// PortAudio itself prints a failed check of its ALSA code ("Expression
// '...' failed in 'src/hostapi/alsa/pa_linux_alsa.c'"), seven lines when
// the sound server dies under a playing stream.
// What matters reaches the user through PortAudio's error codes, which the
// program reports itself.
#pragma once

// Installs silent handlers with ALSA, JACK and PortAudio. Call before Pa_Initialize.
void silenceAudioLibraryDiagnostics();
