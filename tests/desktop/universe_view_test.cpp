// The universe view on the real desktop: started with one universe, the
// window opens on its knobs, Tab chooses a knob and the arrows turn it by
// its step (a tenth with Shift) onto its grid, while values that come from
// the command line or over the network stay as they were written. From the
// panel, U brings the view and Esc gives the panel back pixel for pixel;
// a set loaded over the network takes the window back to the panel too;
// without the emulator's weights, U says why and changes nothing else. In
// presentation view Tab still chooses the knob, whose value is ringed.
// The program listens on a port of its own, so these may run beside others.
#include "osc_controller.h"
#include "playing.h"
#include "skyhum_session.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;
using skyhum::core::ShowState;

namespace
{
using Knobs = std::array<float, skyhum::core::lambdaCdmKnobCount>;

// The ring around the knob the keys turn, which the panel shows only after Tab.
const rig::Rgb ringColour = rig::Rgb::fromHex(0xffb000);

// A UDP port that nothing listens on now.
int freeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool found = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (fd >= 0)
        close(fd);
    if (!found)
        throw std::runtime_error("no free UDP port");
    return ntohs(address.sin_port);
}

bool sameKnobs(const ShowState& state, const Knobs& expected)
{
    if (!state.universe)
        return false;
    for (std::size_t knob = 0; knob < expected.size(); knob++)
        if (std::fabs((*state.universe)[knob] - expected[knob]) > 1e-6f)
            return false;
    return true;
}

std::string describe(const std::optional<ShowState>& state)
{
    if (!state || !state->universe)
        return "no universe";
    std::string text;
    for (const float value : *state->universe)
        text += std::to_string(value) + " ";
    return text;
}

bool ringed(const SkyhumSession& session)
{
    return session.screenshot().count(ringColour) > 0;
}

// Where the ring lies in a picture; empty (right < left) for no ring.
struct Ring
{
    int left = 0, top = 0, right = -1, bottom = -1;
    bool shown() const { return right >= left; }
};

Ring ringIn(const rig::Image& picture)
{
    Ring ring{picture.width(), picture.height(), -1, -1};
    for (int y = 0; y < picture.height(); y++)
        for (int x = 0; x < picture.width(); x++)
            if (picture.at(x, y) == ringColour)
            {
                ring.left = std::min(ring.left, x);
                ring.right = std::max(ring.right, x);
                ring.top = std::min(ring.top, y);
                ring.bottom = std::max(ring.bottom, y);
            }
    return ring;
}
} // namespace

TEST(UniverseView, StartsOnTheKnobsAndTheKeysTurnTheChosenOneOntoItsGrid)
{
    const int port = freeUdpPort();
    SkyhumSession session(std::vector<std::string>{"--universe", "omega_b=0.024", "--osc-port", std::to_string(port)});
    OscController controller("127.0.0.1", port);
    auto& desktop = TestServers::get().desktop;

    const auto start = controller.waitForWholeState([](const ShowState& s) { return s.universe.has_value(); }, 20s);
    ASSERT_TRUE(start && start->universe) << "the knobs are out from the start";
    EXPECT_FLOAT_EQ((*start->universe)[0], 0.024f);
    // h starts at Planck's 0.6736, between two points of its 0.005 grid.
    EXPECT_FLOAT_EQ((*start->universe)[2], 0.6736f);
    EXPECT_TRUE(ringed(session)) << "the view shows, ω_b ringed";

    // Each row's change to the seven values; the rest stay, off the grid
    // too. The chosen knob starts at ω_b.
    const struct
    {
        const char* keys;       // pressed, or null for the OSC message
        std::size_t knob;       // the knob that moves
        float value;            // where it goes
    } moves[] = {
        {"Right", 0, 0.0245f},
        {"shift+Right", 0, 0.02455f},
        {"Tab", 0, 0.02455f},
        {"Right", 1, 0.122f},
        {"shift+Left", 1, 0.1218f},
        // From between two points the next one that way, none skipped.
        {"Down", 1, 0.120f},
        {nullptr, 3, 0.9612f}, // /skyhum/universe/n_s, shown as it is
        {"shift+Tab", 3, 0.9612f},
        {"Left", 0, 0.0245f},
        {"Up", 0, 0.025f},
    };
    Knobs expected = *start->universe;
    for (const auto& move : moves)
    {
        SCOPED_TRACE(move.keys != nullptr ? move.keys : "/skyhum/universe/n_s");
        if (move.keys != nullptr)
            desktop.key(session.window(), move.keys);
        else
            controller.send(skyhum::core::universeKnobTable[move.knob].oscAddress, "f", {std::to_string(move.value)});
        expected[move.knob] = move.value;
        const auto state = controller.waitForWholeState([&](const ShowState& s) { return sameKnobs(s, expected); }, 20s);
        ASSERT_TRUE(state && sameKnobs(*state, expected)) << describe(state);
    }
}

TEST(UniverseView, UBringsItEscapeGivesThePanelBackAndALoadedSetToo)
{
    const int port = freeUdpPort();
    SkyhumSession session(std::vector<std::string>{"--osc-port", std::to_string(port)});
    OscController controller("127.0.0.1", port);
    auto& desktop = TestServers::get().desktop;
    const rig::Image panelBefore = session.screenshot();
    const auto hasUniverse = [](const ShowState& s) { return s.universe.has_value(); };
    const auto noUniverse = [](const ShowState& s) { return !s.universe.has_value(); };

    desktop.key(session.window(), "u");
    const auto entered = controller.waitForWholeState(hasUniverse, 20s);
    ASSERT_TRUE(entered && entered->universe) << "U puts the knobs out";
    EXPECT_FLOAT_EQ((*entered->universe)[0], 0.02237f) << "at the default point";
    ASSERT_TRUE(waitUntil([&] { return ringed(session); })) << "the view takes the panel's place";

    desktop.key(session.window(), "Escape");
    const auto left = controller.waitForWholeState(noUniverse, 20s);
    ASSERT_TRUE(left && !left->universe) << "Esc puts them back";
    ASSERT_TRUE(waitUntil([&] { return session.screenshot() == panelBefore; }))
        << "the panel comes back pixel for pixel";

    // A point over the network brings the view; a set loaded after it, the panel.
    controller.send("/skyhum/universe", "s", {"h=0.7"});
    const auto point = controller.waitForWholeState(hasUniverse, 20s);
    ASSERT_TRUE(point && point->universe);
    EXPECT_FLOAT_EQ((*point->universe)[2], 0.7f);
    ASSERT_TRUE(waitUntil([&] { return ringed(session); }));
    controller.send("/skyhum/data", "s", {"default"});
    const auto set = controller.waitForWholeState(noUniverse, 20s);
    ASSERT_TRUE(set && !set->universe);
    ASSERT_TRUE(waitUntil([&] { return !ringed(session); })) << "the panel, without a ring before Tab";
}

// In presentation view the knobs are out of sight: Tab and Shift+Tab still
// choose the knob the arrows turn, and its value is ringed among the seven.
TEST(UniverseView, InPresentationViewTabChoosesTheKnobAndItsValueIsRinged)
{
    const int port = freeUdpPort();
    SkyhumSession session(std::vector<std::string>{"--universe", "omega_b=0.024", "--osc-port", std::to_string(port)});
    OscController controller("127.0.0.1", port);
    auto& desktop = TestServers::get().desktop;
    const auto start = controller.waitForWholeState([](const ShowState& s) { return s.universe.has_value(); }, 20s);
    ASSERT_TRUE(start && start->universe);

    desktop.key(session.window(), "F11");
    const auto screen = [&] { return desktop.screenshot(desktop.windowArea(session.window())); };
    Ring ring;
    ASSERT_TRUE(waitUntil([&] {
        ring = ringIn(screen());
        return desktop.geometry(session.window()).width >= 1024 && ring.shown();
    })) << "ω_b's value ringed in presentation view";

    // Each key's ring lies where the row says, against the ring before it;
    // the arrows then turn the knob ringed.
    const struct
    {
        const char* key;
        int presses;
        const char* where; // "right" on the same line, "below" on the next
        std::size_t knob;
        float value;
    } moves[] = {
        {"Tab", 1, "right", 1, 0.122f},
        {"shift+Tab", 2, "below", 6, 3.0f},
    };
    Knobs expected = *start->universe;
    for (const auto& move : moves)
    {
        SCOPED_TRACE(move.key);
        const Ring before = ring;
        for (int press = 0; press < move.presses; press++)
            desktop.key(session.window(), move.key);
        const bool right = std::string(move.where) == "right";
        ASSERT_TRUE(waitUntil([&] {
            ring = ringIn(screen());
            return ring.shown() && (right ? ring.left > before.right && ring.top == before.top : ring.top > before.bottom);
        })) << "the ring moved " << move.where;
        desktop.key(session.window(), move.knob == 1 ? "Right" : "Left");
        expected[move.knob] = move.value;
        const auto state = controller.waitForWholeState([&](const ShowState& s) { return sameKnobs(s, expected); }, 20s);
        ASSERT_TRUE(state && sameKnobs(*state, expected)) << describe(state);
    }
}

namespace
{
// A copy of the executables' folder with the program and the shipped sets
// but without the emulator's weights, removed with what it holds.
class FolderWithoutWeights
{
public:
    FolderWithoutWeights()
    {
        char name[] = "/tmp/skyhum-noweights-XXXXXX";
        if (mkdtemp(name) == nullptr)
            throw std::runtime_error("no temporary folder");
        path_ = name;
        const std::filesystem::path program(SKYHUM_PROGRAM);
        std::filesystem::copy_file(program, path_ / program.filename());
        for (const char* set : {"CMB_Data", "sky"})
            std::filesystem::copy(program.parent_path() / set, path_ / set, std::filesystem::copy_options::recursive);
    }
    ~FolderWithoutWeights() { std::filesystem::remove_all(path_); }
    FolderWithoutWeights(const FolderWithoutWeights&) = delete;
    FolderWithoutWeights& operator=(const FolderWithoutWeights&) = delete;

    std::string program() const { return (path_ / std::filesystem::path(SKYHUM_PROGRAM).filename()).string(); }

private:
    std::filesystem::path path_;
};

// Whether two screenshots differ anywhere inside `area`.
bool differIn(const rig::Image& a, const rig::Image& b, const Bounds& area)
{
    for (int y = area.y; y < area.y + area.height; y++)
        for (int x = area.x; x < area.x + area.width; x++)
            if (!(a.at(x, y) == b.at(x, y)))
                return true;
    return false;
}
} // namespace

TEST(UniverseView, UWithoutTheWeightsSaysWhyKeepsThePanelAndTheSoundAndTheProgramEndsWell)
{
    const FolderWithoutWeights folder;
    const int port = freeUdpPort();
    SkyhumSession session(SkyhumSession::defaultEnvironment(),
                          {folder.program(), "--osc-port", std::to_string(port), "--play"});
    OscController controller("127.0.0.1", port);
    auto& desktop = TestServers::get().desktop;
    const auto playing = controller.waitForWholeState([](const ShowState& s) { return s.playing; }, 20s);
    ASSERT_TRUE(playing && playing->playing);
    const rig::Image before = session.screenshot();

    const std::size_t saidBefore = session.process().stderrText().size();
    desktop.key(session.window(), "u");
    const auto said = [&] { return session.process().stderrText().substr(saidBefore); };
    ASSERT_TRUE(waitUntil([&] { return !said().empty() && said().back() == '\n'; })) << "nothing said";
    const std::string text = said();
    EXPECT_EQ(text.rfind("skyhum: emulator weights not found: tried ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line: " << text;
    EXPECT_TRUE(waitUntil([&] { return differIn(session.screenshot(), before, panel::statusLabel); }))
        << "the status line says it";

    const auto state = controller.state();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->universe.has_value());
    EXPECT_TRUE(state->playing);
    EXPECT_FALSE(ringed(session)) << "the panel stays";
    EXPECT_TRUE(comesToPlay(programEngine().loop(1, 0.0f), gainOf(0.5))) << "the set plays on";

    const auto status = session.close();
    EXPECT_TRUE(status.succeeded()) << status.describe();
}
