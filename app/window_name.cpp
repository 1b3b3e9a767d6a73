// The window's title and its EWMH name.
#include "window_name.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

juce::String windowTitle(const std::string* chosenSetName)
{
    if (chosenSetName == nullptr)
        return applicationName;
    return juce::String(applicationName) + " - " + juce::String::fromUTF8(chosenSetName->c_str());
}

void setWindowManagerName(juce::Component& window, const juce::String& title)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;
    const auto handle = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));

    // A connection of our own: the framework keeps its display to itself.
    // The property lives on the server, so closing the connection keeps it.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const char* text = title.toRawUTF8();
    XChangeProperty(display, handle, name, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(text),
                    static_cast<int>(title.getNumBytesAsUTF8()));
    XCloseDisplay(display);
}
