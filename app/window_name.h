// The window's name for window managers that follow the EWMH conventions
// (taskbars, pagers, wmctrl): the framework sets only the ICCCM WM_NAME.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Sets _NET_WM_NAME (UTF-8) of the window's native X window to its title.
// Does nothing when the window is not on the desktop or no display is open.
void setWindowManagerName(juce::Component& window, const juce::String& title);
