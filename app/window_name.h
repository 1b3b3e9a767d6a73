// The window's title, and its name for window managers that follow the EWMH
// conventions (taskbars, pagers, wmctrl): the framework sets only the
// ICCCM WM_NAME.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// The application's name, which is also the window's title.
constexpr const char* applicationName = "Skyhum";

// The title: the application's name, followed by the set's name when the
// user chose a set (null: the shipped set plays).
juce::String windowTitle(const std::string* chosenSetName);

// Sets _NET_WM_NAME (UTF-8) of the window's native X window to its title.
// Does nothing when the window is not on the desktop or no display is open.
void setWindowManagerName(juce::Component& window, const juce::String& title);
