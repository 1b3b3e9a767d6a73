// Every way into a control agrees with its row in the table of controls:
// its slider's range and step, its tooltip at the ends, its option in skyhum
// and in skyhum-render, its OSC address and the clamping there, and its
// keys; and the universe's knobs against theirs, for the grid a hand turns
// them on. A row changed in the table changes all of them, or this fails.
#include "app/launch_options.h"
#include "core/control_state.h"
#include "core/number_text.h"
#include "core/universe_knobs.h"
#include "osc/osc_server.h"
#include "tools/render_options.h"
#include "ui/ControlPanel.h"
#include "ui/LookAndFeel.h"
#include "ui/key_moves.h"
#include "core/knob_steps.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <lo/lo.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using skyhum::core::Control;
using skyhum::core::ControlRow;
using skyhum::core::controlTable;
using skyhum::core::numberText;

// Holds the controls as the program does, and shows them on a panel when
// it has one.
class Target : public skyhum::core::ShowTarget
{
public:
    void setValue(Control control, double value) override
    {
        skyhum::core::setValue(controls, control, value);
        show();
    }
    void setBand(double low, double high) override
    {
        skyhum::core::setBand(controls, low, high);
        show();
    }
    void play() override {}
    void stop() override {}
    skyhum::core::ShowState state() const override { return {}; }

    skyhum::core::ControlState controls;
    ControlPanel* panel = nullptr;

private:
    void show()
    {
        if (panel != nullptr)
            panel->showControls(controls);
    }
};

// Where a control stands, its band as its two ends.
std::vector<double> valuesOf(const skyhum::core::ControlState& state, Control control)
{
    if (control == Control::Band)
        return {static_cast<double>(state.synthesis.bandLow), static_cast<double>(state.synthesis.bandHigh)};
    return {state.value(control)};
}

// Every number a text holds.
std::vector<double> numbersIn(const std::string& text)
{
    std::vector<double> numbers;
    const std::regex number("[0-9]+(\\.[0-9]+)?");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        numbers.push_back(std::stod(it->str()));
    return numbers;
}

bool holds(const std::vector<double>& numbers, double wanted)
{
    for (const double n : numbers)
        if (std::abs(n - wanted) < 1e-9)
            return true;
    return false;
}

// An option's value at the ends of its control's range, and just beyond.
std::string inside(const ControlRow& row)
{
    if (row.control == Control::Band)
        return numberText(row.minimum) + ":" + numberText(row.maximum);
    return numberText(row.maximum);
}

std::string beyond(const ControlRow& row)
{
    if (row.control == Control::Band)
        return numberText(row.minimum) + ":" + numberText(row.maximum + row.step);
    return numberText(row.maximum + (row.whole ? 1.0 : row.step));
}

skyhum::app::ParsedLaunch launch(std::vector<std::string> args)
{
    args.insert(args.begin(), "skyhum");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    return skyhum::app::parseLaunchCommandLine(static_cast<int>(argv.size()), argv.data());
}

skyhum::render::ParsedCommandLine render(std::vector<std::string> args)
{
    args.insert(args.begin(), "skyhum-render");
    args.push_back("out.wav");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    return skyhum::render::parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The launch's start value of a control, as a list like valuesOf.
std::vector<double> startValueOf(const skyhum::app::StartSettings& start, Control control)
{
    if (control != Control::Band)
        return {start[control].value_or(-1)};
    if (!start.band)
        return {};
    return {static_cast<double>(start.band->first), static_cast<double>(start.band->second)};
}

std::vector<double> renderValueOf(const skyhum::render::RenderOptions& options, Control control)
{
    switch (control)
    {
    case Control::Master:
        return {static_cast<double>(options.gain)};
    case Control::Configuration:
        return {static_cast<double>(options.configuration)};
    case Control::Position:
        return {static_cast<double>(options.position)};
    case Control::PeakWidth:
        return {options.peakWidth};
    case Control::Crossfade:
    case Control::Band:
        break;
    }
    return {static_cast<double>(options.bandLow), static_cast<double>(options.bandHigh)};
}

template <typename Parse>
std::string refusal(Parse parse)
{
    try
    {
        parse();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "(accepted)";
}
} // namespace

TEST(ControlTable, SlidersAndTooltipsFollowTheRows)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    {
        ControlPanel panel;
        Target target;
        target.panel = &panel;
        panel.setTarget(&target);
        const double infinity = std::numeric_limits<double>::infinity();
        for (const ControlRow& row : controlTable)
        {
            if (!skyhum::core::movesLive(row))
                continue;
            SCOPED_TRACE(row.words);
            juce::Slider& slider = panel.sliderOf(row.control);
            EXPECT_EQ(slider.getMinimum(), row.minimum);
            EXPECT_EQ(slider.getMaximum(), row.maximum);
            EXPECT_EQ(slider.getInterval(), row.step);

            // Beyond both ends, a value stops at them; the tooltip says so.
            if (row.control == Control::Band)
                target.setBand(-infinity, infinity);
            else
                target.setValue(row.control, infinity);
            const std::vector<double> said = numbersIn(slider.getTooltip().toStdString());
            EXPECT_TRUE(holds(said, row.maximum)) << slider.getTooltip();
            EXPECT_EQ(valuesOf(target.controls, row.control).back(), row.maximum);
            if (row.control == Control::Band)
            {
                EXPECT_TRUE(holds(said, row.minimum)) << slider.getTooltip();
            }
            EXPECT_NE(slider.getTooltip().toLowerCase().indexOf(juce::String(row.words).toLowerCase()), -1)
                << slider.getTooltip() << " names no " << row.words;
        }
    }
    releaseDefaultLookAndFeel();
}

TEST(ControlTable, BothCommandLinesTakeEachControlInItsRange)
{
    for (const ControlRow& row : controlTable)
    {
        SCOPED_TRACE(row.words);
        const std::string launchOption = std::string("--") + row.launchOption;
        const std::string renderOption = std::string("--") + row.renderOption;
        const std::vector<double> atTheTop =
            row.control == Control::Band ? std::vector<double>{row.minimum, row.maximum} : std::vector<double>{row.maximum};

        const bool renders = row.renderOption[0] != '\0';
        EXPECT_EQ(startValueOf(launch({launchOption, inside(row)}).options.start, row.control), atTheTop);
        if (renders)
        {
            EXPECT_EQ(renderValueOf(render({renderOption, inside(row)}).options, row.control), atTheTop);
        }

        const std::string allowed = skyhum::core::allowedText(row);
        const std::string launchRefusal = refusal([&] { launch({launchOption, beyond(row)}); });
        EXPECT_EQ(launchRefusal, launchOption + " must be " + allowed + " (got '" + beyond(row) + "')");
        if (renders)
        {
            const std::string renderRefusal = refusal([&] { render({renderOption, beyond(row)}); });
            EXPECT_EQ(renderRefusal, renderOption + " must be " + allowed + " (got '" + beyond(row) + "')");
        }

        // Both help texts give the range as the row does.
        const std::string range =
            row.control == Control::Band ? numberText(row.minimum) + " <= LO <= HI <= " + numberText(row.maximum)
                                         : skyhum::core::rangeText(row);
        EXPECT_NE(skyhum::app::launchHelpText().find(launchOption + " " + row.valueName), std::string::npos);
        EXPECT_NE(skyhum::app::launchHelpText().find(range), std::string::npos);
        if (renders)
        {
            EXPECT_NE(skyhum::render::helpText().find(renderOption + " " + row.valueName), std::string::npos);
            EXPECT_NE(skyhum::render::helpText().find(range), std::string::npos);
        }
    }
}

TEST(ControlTable, EachAddressTakesItsControlAndStopsAtItsEnds)
{
    Target target;
    std::atomic<bool> woken{false};
    skyhum::osc::OscServer server(0, "127.0.0.1", target, [&woken] { woken = true; });
    ASSERT_TRUE(server.listening());
    lo_address to = lo_address_new("127.0.0.1", std::to_string(server.port()).c_str());
    for (const ControlRow& row : controlTable)
    {
        if (!skyhum::core::movesLive(row))
            continue;
        SCOPED_TRACE(row.oscAddress);
        const float far = 1e9f;
        if (row.control == Control::Band)
            lo_send(to, row.oscAddress, "ff", -far, far);
        else
            lo_send(to, row.oscAddress, "f", far);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!woken.exchange(false) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.deliver();
        const std::vector<double> expected =
            row.control == Control::Band ? std::vector<double>{row.minimum, row.maximum} : std::vector<double>{row.maximum};
        EXPECT_EQ(valuesOf(target.controls, row.control), expected);
    }
    lo_address_free(to);
}

TEST(ControlTable, KeysStepTheirControlByTheRowsSteps)
{
    const auto press = [](int code, juce::ModifierKeys modifiers = {}) { return juce::KeyPress(code, modifiers, 0); };
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    int withKeys = 0;
    for (const ControlRow& row : controlTable)
    {
        SCOPED_TRACE(row.words);
        using skyhum::core::Keys;
        switch (row.keys)
        {
        case Keys::Digits:
        {
            const auto top = skyhum::ui::keyMove(press('0' + static_cast<int>(row.maximum)));
            ASSERT_TRUE(top);
            EXPECT_EQ(top->control, row.control);
            EXPECT_FALSE(top->stepped);
            EXPECT_EQ(top->value, row.maximum);
            EXPECT_FALSE(skyhum::ui::keyMove(press('0' + static_cast<int>(row.maximum) + 1)));
            EXPECT_FALSE(skyhum::ui::keyMove(press('0' + static_cast<int>(row.minimum) - 1)));
            break;
        }
        case Keys::LeftRight:
        case Keys::UpDown:
        {
            const bool leftRight = row.keys == Keys::LeftRight;
            const int up = leftRight ? juce::KeyPress::rightKey : juce::KeyPress::upKey;
            const int down = leftRight ? juce::KeyPress::leftKey : juce::KeyPress::downKey;
            const auto stepUp = skyhum::ui::keyMove(press(up));
            const auto stepDown = skyhum::ui::keyMove(press(down));
            ASSERT_TRUE(stepUp && stepDown);
            EXPECT_EQ(stepUp->control, row.control);
            EXPECT_TRUE(stepUp->stepped);
            EXPECT_EQ(stepUp->value, row.keyStep);
            EXPECT_EQ(stepDown->value, -row.keyStep);
            const auto fine = skyhum::ui::keyMove(press(up, shift));
            if (row.fineKeyStep > 0.0)
            {
                ASSERT_TRUE(fine);
                EXPECT_EQ(fine->value, row.fineKeyStep);
            }
            else
            {
                EXPECT_FALSE(fine) << "Shift with these keys moves nothing";
            }
            break;
        }
        case Keys::None:
            continue;
        }
        withKeys++;
        // The help lists the keys with the row's words.
        EXPECT_NE(skyhum::app::launchHelpText().find(std::string("the ") + row.words), std::string::npos);
    }
    EXPECT_EQ(withKeys, 3) << "the configuration, the position and the master volume have keys";
}

namespace
{
// A key's or a wheel's turn of a knob: from a value, up or down, by a step
// or a tenth, and where it lands.
struct KnobTurn
{
    double from;
    int direction;
    bool fine;
    double to;
};
} // namespace

// A key or a wheel goes to the next point of the knob's grid that way (the
// whole multiples of its step, tenths with Shift, and the two ends), never
// past one and never past an end; a drag lets go on the nearest point. The
// points are round decimals, whatever the box's ends are.
TEST(ControlTable, UniverseKnobsTurnOnTheirRowsGrids)
{
    using skyhum::core::knobMaximum;
    using skyhum::core::knobMinimum;
    using skyhum::core::knobSnapped;
    using skyhum::core::knobStepped;
    for (std::size_t knob = 0; knob < skyhum::core::universeKnobCount; knob++)
    {
        SCOPED_TRACE(skyhum::core::universeKnobTable[knob].name);
        const double step = skyhum::core::universeKnobTable[knob].step;
        const double low = knobMinimum(knob);
        const double high = knobMaximum(knob);
        // Multiples of the step, counted from the first above the minimum.
        const double first = std::floor(low / step + 1e-6) + 1.0;
        const auto point = [&](double steps) { return (first + steps) * step; };
        const double lastBelowHigh = (std::ceil(high / step - 1e-6) - 1.0) * step;
        const KnobTurn turns[] = {
            {point(3), 1, false, point(4)},     {point(3), -1, false, point(2)},
            {point(3), 1, true, point(3.1)},    {point(3), -1, true, point(2.9)},
            {point(3.4), 1, false, point(4)},   {point(3.6), -1, false, point(3)},
            {point(3.04), 1, true, point(3.1)}, {high, 1, false, high},
            {low, -1, false, low},              {low, -1, true, low},
            {low, 1, false, point(0)},          {point(0), -1, false, std::max(low, point(-1))},
            {high, -1, false, lastBelowHigh},
        };
        for (const auto& turn : turns)
            EXPECT_NEAR(knobStepped(knob, turn.from, turn.direction, turn.fine), turn.to, step * 1e-9)
                << turn.from << (turn.direction > 0 ? " up" : " down") << (turn.fine ? " by a tenth" : "");

        // From the minimum to the maximum, a key at a time: the first and
        // the last move reach the grid from an end and back to one, every
        // other is a whole step, and every point between the ends is written
        // with no more digits than the step.
        const std::string stepText = skyhum::core::shortestText(step);
        const std::size_t stepDecimals = stepText.size() - stepText.find('.') - 1;
        std::vector<double> walk{low};
        while (walk.back() < high && walk.size() <= 1000)
            walk.push_back(knobStepped(knob, walk.back(), 1, false));
        ASSERT_EQ(walk.back(), high);
        for (std::size_t i = 1; i < walk.size(); i++)
        {
            const double moved = walk[i] - walk[i - 1];
            EXPECT_GT(moved, 0.0) << walk[i];
            if (i == 1 || i + 1 == walk.size())
                EXPECT_LE(moved, step * (1 + 1e-9)) << walk[i];
            else
                EXPECT_NEAR(moved, step, step * 1e-9) << walk[i];
            if (i + 1 == walk.size())
                continue;
            const std::string text = skyhum::core::shortestText(walk[i]);
            const auto decimalPoint = text.find('.');
            EXPECT_LE(decimalPoint == std::string::npos ? 0 : text.size() - decimalPoint - 1, stepDecimals) << text;
        }

        EXPECT_NEAR(knobSnapped(knob, point(3.4)), point(3), step * 1e-9);
        EXPECT_NEAR(knobSnapped(knob, point(3.6)), point(4), step * 1e-9);
        EXPECT_EQ(knobSnapped(knob, high + step), high);
        EXPECT_EQ(knobSnapped(knob, low - step), low);
    }
}

// A_s, whose box in units of 1e-9 ends off its grid (1.48797 … 2.71126):
// its points are the round values people write, and its ends still reached.
TEST(ControlTable, AsKnobTurnsOnRoundValuesAndReachesItsEnds)
{
    using skyhum::core::knobSnapped;
    using skyhum::core::knobStepped;
    const std::size_t as = skyhum::core::knobNamed("A_s");
    const double low = skyhum::core::knobMinimum(as);
    const double high = skyhum::core::knobMaximum(as);
    const KnobTurn turns[] = {
        {low, 1, false, 1.5},  {1.5, -1, false, low}, {2.1, 1, false, 2.12}, {2.1, -1, false, 2.08},
        {2.1, 1, true, 2.102}, {2.109, 1, false, 2.12}, {high, -1, false, 2.7}, {2.7, 1, false, high},
    };
    for (const auto& turn : turns)
        EXPECT_EQ(knobStepped(as, turn.from, turn.direction, turn.fine), turn.to)
            << turn.from << (turn.direction > 0 ? " up" : " down") << (turn.fine ? " by a tenth" : "");
    const std::pair<double, double> drags[] = {{1.489, low}, {1.495, 1.5}, {2.111, 2.12}, {2.705, 2.7}, {2.711, high}};
    for (const auto& [from, to] : drags)
        EXPECT_EQ(knobSnapped(as, from), to) << from;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
