// The window explains itself, built in-process without the program: every
// control's tooltip says what it does with the value the control holds now,
// after every kind of move; the presentation view's texts read as the room
// should read them, its sizes follow the screen's, its picture shades the
// sounding band and marks the sounding peaks where the shared geometry puts
// them, and it rings the universe's value the arrows turn; the universe view
// says whether the sound plays, the panel's status and its axis's name; a
// universe's values are drawn in one face.
#include "core/control_state.h"
#include "ui/ControlPanel.h"
#include "ui/LookAndFeel.h"
#include "ui/PresentationView.h"
#include "ui/UniverseView.h"
#include "ui/text_runs_painter.h"

#include "ink_columns.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Holds the controls and shows them on the panel, as the program does;
// plays as a program with an audio device does.
class Target : public skyhum::core::ShowTarget
{
public:
    explicit Target(ControlPanel& panel) : panel_(panel) { panel_.showControls(controls); }

    void setValue(skyhum::core::Control control, double value) override
    {
        skyhum::core::setValue(controls, control, value);
        panel_.showControls(controls);
    }
    void setBand(double low, double high) override
    {
        skyhum::core::setBand(controls, low, high);
        panel_.showControls(controls);
    }
    void play() override { playing_ = true; }
    void stop() override { playing_ = false; }
    skyhum::core::ShowState state() const override { return {}; }

    skyhum::core::ControlState controls;

private:
    ControlPanel& panel_;
    bool playing_ = false;
};

// The panel's widget at these bounds (the panel's layout is fixed).
juce::Component& widgetAt(juce::Component& panel, juce::Rectangle<int> bounds)
{
    for (auto* child : panel.getChildren())
        if (child->getBounds() == bounds)
            return *child;
    throw std::runtime_error("no widget at " + bounds.toString().toStdString());
}

std::string tooltipOf(juce::Component& widget)
{
    return dynamic_cast<juce::TooltipClient&>(widget).getTooltip().toStdString();
}

juce::Label& labelNamed(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            if (auto* label = dynamic_cast<juce::Label*>(child))
                return *label;
    throw std::runtime_error("no label " + name.toStdString());
}

const juce::Rectangle<int> master{536, 40, 47, 168};
const juce::Rectangle<int> peakWidth{592, 56, 40, 131};
const juce::Rectangle<int> band{649, 56, 31, 136};
const juce::Rectangle<int> playButton{282, 310, 71, 24};
const juce::Rectangle<int> stopButton{362, 310, 71, 24};
const juce::Rectangle<int> configuration{442, 278, 150, 24};
const juce::Rectangle<int> position{50, 278, 384, 24};
} // namespace

TEST(ExplainedControls, EveryTooltipSaysWhatItsControlDoesWithTheValueItHolds)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    {
        ControlPanel panel;
        Target target(panel);
        panel.setTarget(&target);

        EXPECT_EQ(tooltipOf(widgetAt(panel, playButton)), "Play: start the sound (Space)");
        EXPECT_EQ(tooltipOf(widgetAt(panel, stopButton)), "Stop: stop the sound (Space)");
        EXPECT_EQ(tooltipOf(widgetAt(panel, master)), "Master volume: 0.50");
        EXPECT_EQ(tooltipOf(widgetAt(panel, band)), "Band: multipoles 40 to 2999 sound (40\u2013" "2999 Hz)");
        // What sounds until the slider is moved is not what it shows.
        EXPECT_EQ(tooltipOf(widgetAt(panel, peakWidth)),
                  "Peak width: how much of each acoustic peak sounds (whole peaks, 1.00, until you move it; "
                  "it shows 0.70)");
        EXPECT_EQ(tooltipOf(widgetAt(panel, configuration)), "Configuration 1 of 5");
        EXPECT_EQ(tooltipOf(widgetAt(panel, position)), "Variant 1 of 3 (position 0.000)");

        // Each move, by whatever means the panel is moved, shows at once.
        using skyhum::core::Control;
        const auto handMoves = [&](juce::Rectangle<int> widget, double value) {
            dynamic_cast<juce::Slider&>(widgetAt(panel, widget)).setValue(value, juce::sendNotificationSync);
        };
        const struct
        {
            const char* what;
            std::function<void()> move;
            juce::Rectangle<int> widget;
            std::string tooltip;
        } moves[] = {
            {"master", [&] { target.setValue(Control::Master, 0.333); }, master, "Master volume: 0.33"},
            {"master by hand", [&] { handMoves(master, 0.42); }, master, "Master volume: 0.42"},
            {"peak width", [&] { target.setValue(Control::PeakWidth, 0.25); }, peakWidth,
             "Peak width: how much of each acoustic peak sounds (0.25)"},
            {"band", [&] { target.setBand(100, 200.4); }, band, "Band: multipoles 100 to 200 sound (100\u2013" "200 Hz)"},
            {"configuration", [&] { target.setValue(Control::Configuration, 3); }, configuration,
             "Configuration 3 of 5"},
            {"position", [&] { target.setValue(Control::Position, 1.5); }, position,
             "Between variants 2 and 3 (position 1.500)"},
            {"position by hand", [&] { handMoves(position, 0.25); }, position,
             "Between variants 1 and 2 (position 0.250)"},
            // A set's labels replace the numbers; the configuration's text
            // box and buttons, where the mouse rests, say the same.
            {"labels",
             [&] {
                 panel.showModelLabels("\u03a9_\u039b = 0.7 (with \u03a9_b/\u03a9_m = 0.16: closest to our universe)",
                                       "\u03a9_\u039b = 0.7 \u00b7 \u03a9_b/\u03a9_m = 0.16 \u00b7 closest to our universe");
             },
             position, "\u03a9_\u039b = 0.7 \u00b7 \u03a9_b/\u03a9_m = 0.16 \u00b7 closest to our universe"},
        };
        for (const auto& m : moves)
        {
            SCOPED_TRACE(m.what);
            m.move();
            EXPECT_EQ(tooltipOf(widgetAt(panel, m.widget)), m.tooltip);
        }
        EXPECT_EQ(target.controls.synthesis.peakWidthFactor, 0.25) << "the tooltip's value is the one that sounds";
        EXPECT_EQ(target.controls.master, 0.42) << "a hand's move reaches the controls through the panel";
        auto& configurationSlider = widgetAt(panel, configuration);
        const std::string configurationWords =
            "\u03a9_\u039b = 0.7 (with \u03a9_b/\u03a9_m = 0.16: closest to our universe)";
        EXPECT_EQ(tooltipOf(configurationSlider), configurationWords);
        for (auto* part : configurationSlider.getChildren())
        {
            if (auto* client = dynamic_cast<juce::TooltipClient*>(part))
            {
                EXPECT_EQ(client->getTooltip().toStdString(), configurationWords);
            }
        }
    }
    releaseDefaultLookAndFeel();
}

TEST(PresentationView, TextsReadAsTheRoomShouldReadThemAndGrowWithTheScreen)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PresentationView view;
    skyhum::ui::Presentation shown;
    shown.setName = "Skyhum's fifteen flat models";
    shown.model = "\u03a9_\u039b = 0.7 \u00b7 \u03a9_b/\u03a9_m = 0.16 \u00b7 closest to our universe";
    shown.playing = true;
    shown.master = 0.8f;
    view.showPresentation(shown);

    EXPECT_EQ(labelNamed(view, "set name").getText().toStdString(), shown.setName);
    EXPECT_EQ(labelNamed(view, "model").getText().toStdString(), shown.model);
    EXPECT_EQ(labelNamed(view, "transport").getText(), "Playing");
    EXPECT_EQ(labelNamed(view, "master").getText(), "Master volume 0.80");
    shown.playing = false;
    view.showPresentation(shown);
    EXPECT_EQ(labelNamed(view, "transport").getText(), "Stopped");

    // One universe alone: its seven values on two lines in the model's place.
    const skyhum::core::UniversePoint point;
    for (std::size_t knob = 0; knob < skyhum::core::lambdaCdmKnobCount; knob++)
        shown.universe.push_back(skyhum::core::knobText(point, knob));
    view.showPresentation(shown);
    EXPECT_FALSE(labelNamed(view, "model").isVisible());
    EXPECT_EQ(labelNamed(view, "universe 1").getText().toStdString(),
              "ω_b = 0.02237 · ω_cdm = 0.1200 · h = 0.6736 × 100 km/s/Mpc · n_s = 0.9649");
    EXPECT_EQ(labelNamed(view, "universe 2").getText().toStdString(), "A_s = 2.099 × 10⁻⁹ · τ = 0.0544 · N_eff = 3.044");
    shown.universe.clear();
    view.showPresentation(shown);
    EXPECT_TRUE(labelNamed(view, "model").isVisible());
    EXPECT_FALSE(labelNamed(view, "universe 1").isVisible());

    // Every text and the plot scale with the screen, and stay on it.
    view.setBounds(0, 0, 1024, 768);
    const float smallModel = labelNamed(view, "model").getFont().getHeight();
    const auto smallPlot = view.plot().getBounds();
    view.setBounds(0, 0, 1920, 1080);
    const float largeModel = labelNamed(view, "model").getFont().getHeight();
    EXPECT_NEAR(largeModel / smallModel, 1080.0 / 768.0, 0.01);
    EXPECT_NEAR(static_cast<double>(view.plot().getHeight()) / smallPlot.getHeight(), 1080.0 / 768.0, 0.03);
    EXPECT_GT(largeModel, 60.0f) << "readable from the back of a room";
    for (auto* child : view.getChildren())
        EXPECT_TRUE(view.getLocalBounds().contains(child->getBounds())) << child->getName();
    EXPECT_GT(view.plot().getHeight() * 2, view.getHeight()) << "the spectrum fills most of the screen";
}

// The model's words keep their '_' marks, and the view draws each mark's run
// as a subscript: "M_M" is a large M and a smaller, lowered one.
TEST(PresentationView, DrawsTheModelsSubscriptsSmallerAndLower)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PresentationView view;
    view.setBounds(0, 0, 1920, 1080);
    skyhum::ui::Presentation shown;
    shown.model = "M_M";
    view.showPresentation(shown);

    juce::Label& model = labelNamed(view, "model");
    EXPECT_EQ(model.getText(), "M_M");
    const juce::Image picture = model.createComponentSnapshot(model.getLocalBounds());
    const auto runs = test_text::inkRuns(picture.getWidth(), picture.getHeight(),
                                         [&](int x, int y) { return picture.getPixelAt(x, y).getBrightness() > 0.6f; });
    ASSERT_EQ(runs.size(), 2u) << "two letters, no underscore";
    EXPECT_LT(runs[1].height(), 0.8 * runs[0].height()) << "the subscript is smaller";
    EXPECT_GT(runs[1].bottom, runs[0].bottom + 0.15 * runs[0].height()) << "the subscript is lowered";
}

// The picture, painted: the band that sounds is shaded and nothing outside
// it; each sounding peak is marked at the place the shared geometry gives
// its multipole.
TEST(PresentationView, ThePictureShadesTheSoundingBandAndMarksTheSoundingPeaks)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PresentationView view;
    view.setBounds(0, 0, 1024, 768);
    skyhum::ui::Presentation shown;
    shown.bandLow = 600;
    shown.bandHigh = 1800;
    shown.soundingPeaks = {810, 1130};
    view.showPresentation(shown);
    std::vector<double> silent(2999, 0.0);
    view.showSpectrum(silent.data());

    auto& plot = view.plot();
    const juce::Image picture = plot.createComponentSnapshot(plot.getLocalBounds());
    const auto area = plot.plotArea();
    const int y = juce::roundToInt(area.getCentreY());
    const auto colourAt = [&](double multipole) {
        return picture.getPixelAt(juce::roundToInt(plot.xOf(multipole)), y);
    };
    const juce::Colour shade(0xff1d5a78);
    const auto isPeakMark = [](juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 120 && c.getBlue() < 120; };
    const struct
    {
        double multipole;
        const char* expected; // "band", "outside", "peak"
    } points[] = {
        {300, "outside"}, {590, "outside"}, {610, "band"}, {1000, "band"}, {1790, "band"}, {1815, "outside"},
        {2500, "outside"}, {810, "peak"}, {1130, "peak"},
    };
    for (const auto& p : points)
    {
        SCOPED_TRACE(p.multipole);
        const juce::Colour c = colourAt(p.multipole);
        const std::string expected = p.expected;
        if (expected == "band")
            EXPECT_EQ(c, shade) << c.toDisplayString(false);
        else if (expected == "outside")
            EXPECT_EQ(c, juce::Colours::black) << c.toDisplayString(false);
        else
            EXPECT_TRUE(isPeakMark(c)) << c.toDisplayString(false);
    }
}

namespace
{
// Pixels of the ring the views draw around what the keys act on.
const juce::Colour ringColour(0xffffb000);

// The columns of `image` that hold a pixel of `colour`: first and last, or
// {-1, -1} for none.
std::pair<int, int> columnsOf(const juce::Image& image, juce::Colour colour)
{
    std::pair<int, int> columns{-1, -1};
    for (int x = 0; x < image.getWidth(); x++)
        for (int y = 0; y < image.getHeight(); y++)
            if (image.getPixelAt(x, y) == colour)
            {
                if (columns.first < 0)
                    columns.first = x;
                columns.second = x;
                break;
            }
    return columns;
}
} // namespace

// Tab's choice in presentation view: the chosen value, and only it, is
// ringed on its line, the first four on the first line, the rest on the
// second, each further right than the one before it on its line.
TEST(PresentationView, RingsTheUniversesValueTheArrowsTurn)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PresentationView view;
    view.setBounds(0, 0, 1280, 720);
    skyhum::ui::Presentation shown;
    const skyhum::core::UniversePoint point;
    for (std::size_t knob = 0; knob < skyhum::core::lambdaCdmKnobCount; knob++)
        shown.universe.push_back(skyhum::core::knobText(point, knob));
    view.showPresentation(shown);

    juce::Label* lines[] = {&labelNamed(view, "universe 1"), &labelNamed(view, "universe 2")};
    std::pair<int, int> before{-1, -1};
    for (std::size_t knob = 0; knob < skyhum::core::lambdaCdmKnobCount; knob++)
    {
        SCOPED_TRACE(shown.universe[knob]);
        view.showChosenKnob(knob);
        const std::size_t ringedLine = knob < 4 ? 0 : 1;
        for (std::size_t line = 0; line < 2; line++)
        {
            const juce::Image picture = lines[line]->createComponentSnapshot(lines[line]->getLocalBounds());
            const auto columns = columnsOf(picture, ringColour);
            if (line != ringedLine)
            {
                EXPECT_EQ(columns.first, -1) << "a ring on line " << line + 1;
                continue;
            }
            ASSERT_GE(columns.first, 0) << "no ring on line " << line + 1;
            // Wide enough for the value's text, and right of the last one.
            EXPECT_GT(columns.second - columns.first, 3 * lines[line]->getFont().getHeight());
            if (knob != 4)
            {
                EXPECT_GT(columns.first, before.second) << "the ring lies over the value before";
            }
            before = columns;
        }
    }
}

// Every knob's value is drawn in the face the others are: A_s's unit
// (× 10⁻⁹) keeps the label's face, its raised signs drawn as its digits.
TEST(UniverseValues, AreDrawnInOneFace)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    // Each box's knobs at a point of their own box.
    const skyhum::core::UniversePoint points[] = {skyhum::core::UniversePoint{},
                                                  skyhum::core::textbookPoint({})};
    const juce::Rectangle<float> box(0.0f, 0.0f, 2000.0f, 40.0f);
    for (const bool bold : {false, true})
    {
        const juce::Font font(24.0f, bold ? juce::Font::bold : juce::Font::plain);
        const juce::String face = skyhum::ui::placeTextRuns("ω_b", box, font, juce::Justification::left).font
                                      .getTypefacePtr()->getName();
        for (std::size_t knob = 0; knob < skyhum::core::universeKnobCount; knob++)
        {
            const auto& point =
                points[skyhum::core::universeKnobTable[knob].box == skyhum::core::UniverseBox::lambdaCdm ? 0 : 1];
            const std::string text = skyhum::core::knobText(point, knob);
            EXPECT_EQ(skyhum::ui::placeTextRuns(text, box, font, juce::Justification::left)
                          .font.getTypefacePtr()->getName(),
                      face)
                << text;
        }
    }
}

// A power's raised signs are split into raised runs of ordinary characters
// for the painters; subscripts and everything else stay as textRuns has them.
TEST(UniverseValues, APowersRaisedSignsArePaintedAsRaisedDigits)
{
    using skyhum::ui::TextRun;
    const struct
    {
        const char* text;
        std::vector<TextRun> runs;
    } cases[] = {
        {"A_s = 2.099 × 10⁻⁹", {{"A", false, false}, {"s", true, false}, {" = 2.099 × 10", false, false},
                                 {"\u22129", false, true}}},
        {"x² + 10⁺¹²y", {{"x", false, false}, {"2", false, true}, {" + 10", false, false}, {"+12", false, true},
                         {"y", false, false}}},
        {"ω_b = 0.02237", {{"ω", false, false}, {"b", true, false}, {" = 0.02237", false, false}}},
    };
    for (const auto& c : cases)
    {
        const auto runs = skyhum::ui::paintedRuns(c.text);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (std::size_t r = 0; r < runs.size(); r++)
        {
            EXPECT_EQ(runs[r].utf8, c.runs[r].utf8) << c.text;
            EXPECT_EQ(runs[r].subscript, c.runs[r].subscript) << c.text << " run " << r;
            EXPECT_EQ(runs[r].superscript, c.runs[r].superscript) << c.text << " run " << r;
        }
    }
}

// The universe view says what the panel says under Play and Stop, and
// whether the sound plays; its spectrum's axis is named under its numbers.
TEST(UniverseView, SaysWhetherItPlaysThePanelsStatusAndNamesItsAxis)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    UniverseView view;
    const auto text = [&](const char* name) { return labelNamed(view, name).getText().toStdString(); };
    const auto tooltip = [&](const char* name) { return labelNamed(view, name).getTooltip().toStdString(); };
    EXPECT_EQ(text("transport"), "Stopped");
    const struct
    {
        const char* what;
        std::function<void()> show;
        const char* transport;
        const char* status;
        const char* tooltip;
    } steps[] = {
        {"loading", [&] { view.showLoading(); }, "Stopped", "loading data files...", ""},
        {"ready", [&] { view.showReady(); }, "Stopped", "ready, push play ->", ""},
        {"playing", [&] { view.showPlaying(true); }, "Playing", "ready, push play ->", ""},
        {"output lost", [&] { view.showNoAudioOutput(); view.showPlaying(false); }, "Stopped", "no audio output", ""},
        {"play again", [&] { view.showPlayStarted(true); view.showPlaying(true); }, "Playing", "ready, push play ->", ""},
        {"refused", [&] { view.showRefused("no such set"); }, "Playing", "no such set", "no such set"},
        {"warning", [&] { view.showWarning("model 3 is loud"); }, "Playing", "warning: model 3 is loud",
         "model 3 is loud"},
        {"stopped", [&] { view.showPlaying(false); }, "Stopped", "warning: model 3 is loud", "model 3 is loud"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.show();
        EXPECT_EQ(text("transport"), step.transport);
        EXPECT_EQ(text("status"), step.status);
        EXPECT_EQ(tooltip("status"), step.tooltip);
    }
    for (const char* name : {"transport", "status"})
        EXPECT_TRUE(view.getLocalBounds().contains(labelNamed(view, name).getBounds())) << name;

    // The axis's name: grey ink in the strip between the axis's numbers and
    // the knobs, across the middle where no number stands.
    const juce::Image picture = view.createComponentSnapshot(view.getLocalBounds());
    int named = 0;
    for (int y = 118; y < 134; y++)
        for (int x = 250; x < 450; x++)
            named += picture.getPixelAt(x, y).getBrightness() > 0.4f ? 1 : 0;
    EXPECT_GT(named, 100) << "no name under the axis's numbers";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
