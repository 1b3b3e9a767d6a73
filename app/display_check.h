// Whether the window has a display to go on. The framework, given none,
// crashes once audio and the remote control are already up; asked first, a
// program started before the desktop (or on a machine without a screen)
// says why and stops.
#pragma once

#include <string>

// The line to print when $DISPLAY is unset or names a display that does not
// answer (without "skyhum: "); empty when a window can be opened.
std::string unusableDisplay();
