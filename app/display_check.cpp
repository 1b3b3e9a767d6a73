#include "display_check.h"

#include "data/printable_text.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
// Xlib writes a refusing server's own reason to standard error; the
// program's one line says what matters, so the probe keeps quiet.
Display* openQuietly(const char* name)
{
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0)
        dup2(null, STDERR_FILENO);
    Display* display = XOpenDisplay(name);
    if (saved >= 0 && null >= 0)
        dup2(saved, STDERR_FILENO);
    if (null >= 0)
        close(null);
    if (saved >= 0)
        close(saved);
    return display;
}
} // namespace

std::string unusableDisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return "no display to open the window on: DISPLAY is not set";
    Display* display = openQuietly(name);
    if (display == nullptr)
        return "cannot open display '" + skyhum::data::printableText(name) + "' for the window";
    XCloseDisplay(display);
    return {};
}
