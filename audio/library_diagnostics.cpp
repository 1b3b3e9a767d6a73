#include "library_diagnostics.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

namespace
{
extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...)
{
}

extern "C" void ignoreJackMessage(const char*)
{
}

extern "C" void ignorePortAudioMessage(const char*)
{
}
} // namespace

// PortAudio's own checks print through this (the static library exports
// it; Debian's shared one does not, which is why the program links the
// static one).
extern "C" void PaUtil_SetDebugPrintFunction(void (*print)(const char*));

// JACK comes in twice: PortAudio's JACK host API and ALSA's jack plugin
// both use libjack.so.0. The program links that library itself, so the
// dynamic linker loads the one copy all three share, before PortAudio runs,
// and the handlers set here are the ones every JACK client in the process
// reports through.
void silenceAudioLibraryDiagnostics()
{
    snd_lib_error_set_handler(ignoreAlsaMessage);
    jack_set_error_function(ignoreJackMessage);
    jack_set_info_function(ignoreJackMessage);
    PaUtil_SetDebugPrintFunction(ignorePortAudioMessage);
}
