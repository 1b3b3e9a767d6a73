// A private X desktop for tests: Xvfb with GLX and openbox as window manager,
// driven with xdotool and wmctrl, photographed with ImageMagick's import.
#pragma once

#include "process.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rig
{
using WindowId = unsigned long;

struct Rgb
{
    std::uint8_t r = 0, g = 0, b = 0;

    // 0xRRGGBB
    static Rgb fromHex(std::uint32_t value)
    {
        return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value)};
    }
    std::uint32_t hex() const { return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b; }
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
    std::string describe() const; // "#003650"
};

// An RGB picture, 8 bits per channel, rows top to bottom.
class Image
{
public:
    Image() = default;
    Image(int width, int height, std::vector<std::uint8_t> rgb);

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel at (x, y); throws std::out_of_range outside the picture.
    Rgb at(int x, int y) const;
    // The part (x, y, width, height), cut at the picture's edges.
    Image crop(int x, int y, int width, int height) const;
    // Pixels of exactly this colour.
    std::size_t count(Rgb colour) const;
    bool operator==(const Image& other) const
    {
        return width_ == other.width_ && height_ == other.height_ && rgb_ == other.rgb_;
    }
    bool operator!=(const Image& other) const { return !(*this == other); }
    // Writes the picture as a binary PPM (for a look at a failing test).
    void savePpm(const std::filesystem::path& file) const;

    // Parses binary PPM (P6) data, 8 or 16 bits per channel.
    static Image fromPpm(const std::string& data);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgb_;
};

// A rectangle inside a window, coordinates relative to the window's own
// (client) origin. Clicks and screenshots through an Area take coordinates
// relative to the area's top-left corner.
struct Area
{
    WindowId window = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A window's client rectangle: position on the screen, size without the
// window manager's frame.
struct WindowGeometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class VirtualDesktop
{
public:
    // Starts Xvfb (24-bit, GLX) on a free display and openbox on it, and
    // returns once the window manager runs. Throws std::runtime_error, with
    // their output, when either does not come up within `timeout`.
    explicit VirtualDesktop(int width = 1024, int height = 768, Milliseconds timeout = 20s);
    ~VirtualDesktop(); // stops openbox, then Xvfb
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    const std::string& display() const { return display_; } // ":5"
    // `base` with DISPLAY set to this desktop (and no Wayland display or
    // X authority file of the surrounding session).
    Environment environment(Environment base = currentEnvironment()) const;

    // The visible window whose title is exactly `title`, waiting up to
    // `timeout` for it to appear.
    std::optional<WindowId> findWindow(const std::string& title, Milliseconds timeout = 20s) const;
    // Whether the window still exists.
    bool windowExists(WindowId window) const;
    WindowGeometry geometry(WindowId window) const;

    // The whole client area of a window.
    Area windowArea(WindowId window) const;
    // The content of `width` x `height` inside a window that draws its own
    // frame: the same border left, right and below, any title bar on top.
    // A window that the window manager frames has no border of its own, and
    // the content is then the whole client area.
    Area contentArea(WindowId window, int width, int height) const;

    // Mouse input at area-relative coordinates.
    void click(const Area& area, int x, int y, int button = 1) const;
    void doubleClick(const Area& area, int x, int y, int button = 1) const;
    // Press at (x0, y0), move in `steps` steps to (x1, y1), release.
    void drag(const Area& area, int x0, int y0, int x1, int y1, int steps = 10) const;
    // Keyboard input to the window: xdotool key names ("Return", "ctrl+a")
    // and text typed as is.
    void key(WindowId window, const std::string& keys) const;
    void type(WindowId window, const std::string& text) const;

    // Asks the window to close, as its close button would (through the
    // window manager: _NET_CLOSE_WINDOW, then WM_DELETE_WINDOW).
    void close(WindowId window) const;

    // What the area shows now.
    Image screenshot(const Area& area) const;

    // Runs an X tool against this desktop; throws when it fails.
    std::string tool(const std::vector<std::string>& argv) const;

private:
    TempDir folder_;
    std::string display_;
    std::unique_ptr<Process> server_;
    std::unique_ptr<Process> windowManager_;
};

// "0x1a00007"
std::string hexWindowId(WindowId window);
} // namespace rig
