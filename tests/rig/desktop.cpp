/*
 * Starts a private X display with its own window manager and drives windows on it through
 * command-line tools. The VirtualDesktop constructor launches Xvfb, learns the display number over
 * a pipe, then launches openbox and returns once clients can be managed. After that, actions on
 * windows run xdotool, wmctrl, xwininfo or import as short-lived processes whose environment
 * points at that display. Callers find a window by title, turn it into an Area, and give mouse
 * positions relative to that Area. Screenshots come back as PPM text and become an Image, whose
 * constructor guarantees the size that the pixel methods index by.
 */
#include "desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace rig
{
namespace
{
// Puts a backslash before each character with a meaning in regular expressions, so that a title
// matches literally: "a.b (1)" becomes "a\.b \(1\)".
std::string escapeRegex(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string trim(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Reads what Xvfb writes to -displayfd: the display number and a newline.
std::string readDisplayNumber(int fd, Milliseconds timeout)
{
    std::string number;
    // One deadline covers the whole number; the time left is worked out again for each byte, so
    // slow output cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        // Polling first keeps the read below from blocking past the deadline.
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        // A signal interrupted the wait: go round again with the time that is left.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char c;
        const ssize_t got = ::read(fd, &c, 1);
        // End of file means the writer is gone before its newline; digits read so far are dropped,
        // since they may be only part of the number.
        if (got <= 0)
            return {};
        if (c == '\n')
            return number;
        number += c;
    }
}

std::string number(int value)
{
    return std::to_string(value);
}
} // namespace

// The hexadecimal form for wmctrl and xwininfo, 42 giving "0x2a"; the xdotool calls pass the same
// id in decimal.
std::string hexWindowId(WindowId window)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

// Pads to six digits, so a value of 0xff prints as "#0000ff".
std::string Rgb::describe() const
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(hex()));
    return text;
}

// ---------------------------------------------------------------------------
Image::Image(int width, int height, std::vector<std::uint8_t> rgb) : width_(width), height_(height), rgb_(std::move(rgb))
{
    // The check reads rgb_, because the initialiser has already moved from rgb. An empty picture
    // (a zero side and no bytes) is valid, and crop can return one.
    if (width < 0 || height < 0 || rgb_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        throw std::invalid_argument("rig::Image: size and pixel data disagree");
}

Rgb Image::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("rig::Image: pixel (" + number(x) + ", " + number(y) + ") outside " + number(width_) +
                                " x " + number(height_));
    // Rows lie one after another, three bytes a pixel: in a picture 4 wide, pixel (1, 2) starts at
    // (2 x 4 + 1) x 3 = 27. The casts come before the products so that these are not computed in
    // int.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3;
    return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

// Clips the rectangle to the picture instead of throwing, so the result can be smaller than asked:
// x = -5 with width 20 keeps columns 0 to 14. Its first column is then the picture's column 0, not
// the requested -5.
Image Image::crop(int x, int y, int width, int height) const
{
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(width_, x + width), y1 = std::min(height_, y + height);
    // A rectangle wholly outside would give a negative size here; it becomes zero.
    const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int row = y0; row < y0 + h; row++)
    {
        const auto begin = rgb_.begin() + (static_cast<std::ptrdiff_t>(row) * width_ + x0) * 3;
        rgb.insert(rgb.end(), begin, begin + static_cast<std::ptrdiff_t>(w) * 3);
    }
    return Image(w, h, std::move(rgb));
}

// Counts exact matches only, so blended edge pixels of a nearly equal colour do not count.
std::size_t Image::count(Rgb colour) const
{
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < rgb_.size(); i += 3)
        if (rgb_[i] == colour.r && rgb_[i + 1] == colour.g && rgb_[i + 2] == colour.b)
            n++;
    return n;
}

void Image::savePpm(const std::filesystem::path& file) const
{
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width_ << ' ' << height_ << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb_.data()), static_cast<std::streamsize>(rgb_.size()));
}

// Reads a binary PPM and scales its samples to 0..255. Throws on a wrong format, an unreadable
// header or too few pixel bytes; bytes after the last pixel are ignored.
Image Image::fromPpm(const std::string& data)
{
    std::size_t at = 0;
    // Next header token, skipping white space and comments.
    auto token = [&]() {
        for (;;)
        {
            while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at])))
                at++;
            if (at < data.size() && data[at] == '#')
            {
                while (at < data.size() && data[at] != '\n')
                    at++;
                // White space or another comment may follow, so skipping starts over.
                continue;
            }
            break;
        }
        const std::size_t start = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at])))
            at++;
        return data.substr(start, at - start);
    };
    if (token() != "P6")
        throw std::runtime_error("rig::Image: not a binary PPM picture");
    int width = 0, height = 0, maximum = 0;
    try
    {
        width = std::stoi(token());
        height = std::stoi(token());
        maximum = std::stoi(token());
    }
    catch (const std::exception&)
    {
        // Also reached when the data ends inside the header: the token is then empty and stoi
        // throws.
        throw std::runtime_error("rig::Image: bad PPM header");
    }
    // The last token stopped in front of this character. Exactly one is skipped, because a pixel
    // byte may itself look like white space or '#'.
    at++; // the single white-space character before the pixels
    const std::size_t bytesPerSample = maximum > 255 ? 2 : 1;
    const std::size_t samples = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    if (width <= 0 || height <= 0 || maximum <= 0 || maximum > 65535 || data.size() < at + samples * bytesPerSample)
        throw std::runtime_error("rig::Image: PPM data too short or malformed");
    std::vector<std::uint8_t> rgb(samples);
    for (std::size_t i = 0; i < samples; i++)
    {
        unsigned value = static_cast<unsigned char>(data[at + i * bytesPerSample]);
        // Two-byte samples have their high byte first.
        if (bytesPerSample == 2)
            value = value << 8 | static_cast<unsigned char>(data[at + i * 2 + 1]);
        // Adding half the maximum rounds to nearest: with maximum 65535, 32768 becomes (8355840 +
        // 32767) / 65535 = 128. With maximum 255 the value stays as it is.
        rgb[i] = static_cast<std::uint8_t>((value * 255 + static_cast<unsigned>(maximum) / 2) / static_cast<unsigned>(maximum));
    }
    return Image(width, height, std::move(rgb));
}

// ---------------------------------------------------------------------------
VirtualDesktop::VirtualDesktop(int width, int height, Milliseconds timeout) : folder_("skyhum-desktop")
{
    // The caller's display, authority file and session bus are removed, so that the programs
    // started here do not connect to the desktop the tests run from.
    Environment environment = currentEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"})
        environment.erase(name);
    environment["HOME"] = folder_.subfolder("home").string();

    int pipeFds[2];
    // Close-on-exec keeps the pipe out of child processes by default; the write end is handed to
    // Xvfb through inheritedFds.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("rig::VirtualDesktop: pipe2 failed");
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } readEnd{pipeFds[0]};
    {
        // This process's write end closes with the block, once Xvfb has been started. If it stayed
        // open, an Xvfb that died early would never show as end of file, and the read would last
        // the full timeout.
        Closer writeEnd{pipeFds[1]};
        ProcessOptions options;
        options.inheritedFds = {pipeFds[1]};
        // With -displayfd the server picks a free display number itself, so several desktops can
        // run side by side. -noreset keeps it from resetting when its last client leaves, as
        // short-lived tools do.
        server_ = std::make_unique<Process>(
            std::vector<std::string>{"Xvfb", "-displayfd", number(pipeFds[1]), "-screen", "0",
                                     number(width) + "x" + number(height) + "x24", "+extension", "GLX",
                                     "-nolisten", "tcp", "-noreset"},
            environment, options);
    }
    const std::string displayNumber = readDisplayNumber(readEnd.fd, timeout);
    if (displayNumber.empty())
        throw std::runtime_error("Xvfb did not report a display:\n" + server_->stderrText());
    display_ = ":" + displayNumber;

    environment["DISPLAY"] = display_;
    // wmctrl sees openbox as soon as it owns the screen, before it has
    // entered its event loop; a window mapped in between can stay unmapped
    // and unmanaged until some later event reaches openbox. The --startup
    // command runs only just before that loop, so its file says openbox is
    // ready for clients.
    const auto ready = folder_.path() / "openbox-ready";
    windowManager_ = std::make_unique<Process>(
        std::vector<std::string>{"openbox", "--sm-disable", "--startup", "touch " + ready.string()}, environment);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        // A zero wait only asks whether openbox has ended, so an early exit is reported at once
        // with its error text.
        if (auto status = windowManager_->waitFor(0ms))
            throw std::runtime_error("openbox ended (" + status->describe() + "):\n" + windowManager_->stderrText());
        const auto answer = runCommand({"wmctrl", "-m"}, environment, 5s);
        if (answer.succeeded() && answer.out.find("Openbox") != std::string::npos && std::filesystem::exists(ready))
            break;
        // Tested after the attempt, so even a very short timeout gets one try.
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("openbox did not start in time:\n" + windowManager_->stderrText());
        std::this_thread::sleep_for(50ms);
    }
}

VirtualDesktop::~VirtualDesktop()
{
    // The window manager goes first, while its display still exists.
    windowManager_.reset();
    server_.reset();
}

// Changes its own copy of base to point at this display. HOME stays as base has it, unlike the
// private one given to Xvfb and openbox.
Environment VirtualDesktop::environment(Environment base) const
{
    base.erase("WAYLAND_DISPLAY");
    base.erase("XAUTHORITY");
    base["DISPLAY"] = display_;
    return base;
}

// For commands that must work: a failure throws with the command line and its error text.
// findWindow and windowExists call runCommand directly, because there a failure is an answer.
std::string VirtualDesktop::tool(const std::vector<std::string>& argv) const
{
    const auto result = runCommand(argv, environment(), 20s);
    if (!result.succeeded())
    {
        std::string command;
        for (const auto& arg : argv)
            command += (command.empty() ? "" : " ") + arg;
        throw std::runtime_error(command + " failed (" + (result.timedOut ? "timed out" : result.status.describe()) +
                                 "): " + result.err);
    }
    return result.out;
}

std::optional<WindowId> VirtualDesktop::findWindow(const std::string& title, Milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        // xdotool matches names as case-insensitive regular expressions; the
        // candidates' titles are then compared exactly.
        const auto found = runCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + escapeRegex(title) + "$"},
                                      environment(), 10s);
        std::istringstream ids(found.out);
        std::string id;
        // When nothing matched there are no ids to read, and the search is repeated until the
        // deadline.
        while (std::getline(ids, id))
        {
            if (id.empty())
                continue;
            const WindowId window = std::stoul(id);
            // The window may have closed since the search; the failed query then just skips it.
            const auto name = runCommand({"xdotool", "getwindowname", id}, environment(), 10s);
            if (name.succeeded() && trim(name.out) == title)
                return window;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(100ms);
    }
}

// An unsuccessful run counts as "no such window", whatever made it fail.
bool VirtualDesktop::windowExists(WindowId window) const
{
    return runCommand({"xwininfo", "-id", hexWindowId(window)}, environment(), 10s).succeeded();
}

// Parses lines such as "WIDTH=800"; other keys are read and ignored, and a key that does not
// appear leaves its field at the default.
WindowGeometry VirtualDesktop::geometry(WindowId window) const
{
    const std::string text = tool({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)});
    WindowGeometry g;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const int value = std::stoi(line.substr(equals + 1));
        if (key == "X")
            g.x = value;
        else if (key == "Y")
            g.y = value;
        else if (key == "WIDTH")
            g.width = value;
        else if (key == "HEIGHT")
            g.height = value;
    }
    return g;
}

Area VirtualDesktop::windowArea(WindowId window) const
{
    const auto g = geometry(window);
    return {window, 0, 0, g.width, g.height};
}

// Finds the content inside a decorated window, taking the bottom border to be as wide as the side
// ones. A window of 804 x 630 around a content of 800 x 600 gives border 2 and top 630 - 600 - 2 =
// 28.
Area VirtualDesktop::contentArea(WindowId window, int width, int height) const
{
    const auto g = geometry(window);
    const int border = (g.width - width) / 2;
    const int top = g.height - height - border;
    // The last condition catches odd differences, which the halving rounds away: 5 gives border 2,
    // and -1 gives border 0.
    if (border < 0 || top < 0 || g.width - width != 2 * border)
        throw std::runtime_error("rig::VirtualDesktop: a " + number(width) + " x " + number(height) +
                                 " content does not fit the window's " + number(g.width) + " x " + number(g.height) +
                                 " with equal side borders");
    return {window, border, top, width, height};
}

void VirtualDesktop::click(const Area& area, int x, int y, int button) const
{
    tool({"xdotool", "mousemove", "--window", std::to_string(area.window), number(area.x + x),
          number(area.y + y), "click", number(button)});
}

void VirtualDesktop::doubleClick(const Area& area, int x, int y, int button) const
{
    tool({"xdotool", "mousemove", "--window", std::to_string(area.window), number(area.x + x),
          number(area.y + y), "click", "--repeat", "2", "--delay", "80", number(button)});
}

// Presses, moves and releases in one xdotool command, with pauses so that the application sees
// separate motions. Each step sleeps 0.02 s, and the whole drag must end within the 20 s that tool
// allows.
void VirtualDesktop::drag(const Area& area, int x0, int y0, int x1, int y1, int steps) const
{
    const std::string window = std::to_string(area.window);
    std::vector<std::string> argv{"xdotool", "mousemove", "--window", window, number(area.x + x0),
                                  number(area.y + y0), "mousedown", number(1), "sleep", "0.05"};
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; i++)
    {
        // Multiplying before dividing makes the last step land exactly on the end: from 10 to 20
        // in 4 steps gives 12, 15, 17, 20.
        const int x = x0 + (x1 - x0) * i / steps;
        const int y = y0 + (y1 - y0) * i / steps;
        for (const std::string& arg : {std::string("mousemove"), std::string("--window"), window,
                                       number(area.x + x), number(area.y + y), std::string("sleep"),
                                       std::string("0.02")})
            argv.push_back(arg);
    }
    argv.insert(argv.end(), {"mouseup", number(1)});
    tool(argv);
}

void VirtualDesktop::key(WindowId window, const std::string& keys) const
{
    // Input through XTEST to the focused window: applications ignore the
    // synthetic events that `key --window` sends.
    tool({"xdotool", "windowactivate", "--sync", std::to_string(window), "key", "--clearmodifiers", keys});
}

// Waits until the window is active before typing, since the keys go to whichever window has the
// focus.
void VirtualDesktop::type(WindowId window, const std::string& text) const
{
    tool({"xdotool", "windowactivate", "--sync", std::to_string(window), "type", "--delay", "20", text});
}

// Asks the window to close, as its close button would; the application may still be running when
// this returns, which windowExists can tell.
void VirtualDesktop::close(WindowId window) const
{
    tool({"wmctrl", "-i", "-c", hexWindowId(window)});
}

Image VirtualDesktop::screenshot(const Area& area) const
{
    // The screen as the user sees it, cut to the window: this includes
    // whatever OpenGL drew into child windows.
    const auto g = geometry(area.window);
    const Image screen = Image::fromPpm(tool({"import", "-silent", "-window", "root", "ppm:-"}));
    // The area's offset is relative to the window, so the window's screen position is added. Parts
    // beyond the screen's edge are cut off, which makes the picture smaller than the area.
    return screen.crop(g.x + area.x, g.y + area.y, area.width, area.height);
}
} // namespace rig
