#include "PresentationView.h"

#include "FocusRing.h"
#include "panel_look.h"
#include "plain_words.h"
#include "text_runs_painter.h"

#include <algorithm>
#include <vector>

namespace
{
// The panel's own blue, so that the room sees the same program.
const juce::Colour background(skyhum::ui::panelBackground);
const juce::Colour bandShade(0xff1d5a78);
const juce::Colour peakColour(0xffffd24a);

// How many of a universe's values the first of its two lines holds, when
// the second holds the rest rather than a note.
constexpr std::size_t valuesOnFirstLine = 4;

juce::String text(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

// Between two values on a line, as between the model's words.
const std::string separator = " \u00b7 ";

// Values from `first` up to `end`, apart as the model's words are.
std::string joined(const std::vector<std::string>& values, std::size_t first, std::size_t end)
{
    std::string line;
    for (std::size_t i = first; i < std::min(end, values.size()); i++)
        line += (line.empty() ? "" : separator) + values[i];
    return line;
}

// The unit every size is a multiple of: a 24th of the view's height, so
// that a projector's 1080 rows give text of 45 pixels.
float unitOf(const juce::Component& c)
{
    return static_cast<float>(c.getHeight()) / 24.0f;
}

// A label that draws its text's '_' marks as subscripts (Ω_Λ as Ω with a
// lowered Λ) and a power's raised signs (a unit's 10⁻⁹) as raised digits,
// keeping the text itself as the set wrote it, in the label's own font (or
// one with every character it draws, where that one lacks some).
// A line of a universe's values may ring the one the arrows turn, as the
// universe view rings its knob.
class SubscriptLabel : public juce::Label
{
public:
    using juce::Label::Label;

    // Rings `piece`, which follows `before` in the text; an empty piece
    // rings nothing.
    void ring(const std::string& before, const std::string& piece)
    {
        if (before == ringBefore_ && piece == ringed_)
            return;
        ringBefore_ = before;
        ringed_ = piece;
        repaint();
    }

    void paint(juce::Graphics& g) override
    {
        const auto box = getBorderSize().subtractedFrom(getLocalBounds()).toFloat();
        const std::string text = getText().toStdString();
        if (!ringed_.empty())
        {
            const auto placed = skyhum::ui::placeTextRuns(text, box, getFont(), getJustificationType());
            const float left = placed.x + skyhum::ui::textRunsWidth(skyhum::ui::paintedRuns(ringBefore_), placed.font);
            const float width = skyhum::ui::textRunsWidth(skyhum::ui::paintedRuns(ringed_), placed.font);
            drawFocusRing(g, juce::Rectangle<float>(left, box.getY(), width, box.getHeight())
                                 .reduced(0.0f, ringInset * box.getHeight())
                                 .toNearestInt());
        }
        g.setColour(findColour(textColourId));
        skyhum::ui::drawTextRuns(g, text, box, getFont(), getJustificationType());
    }

private:
    // The ring keeps clear of the line's edges, inside the label.
    static constexpr float ringInset = 0.08f;
    std::string ringBefore_;
    std::string ringed_;
};

SubscriptLabel& knobLine(const std::unique_ptr<juce::Label>& line)
{
    return static_cast<SubscriptLabel&>(*line);
}
} // namespace

PresentationView::PresentationView()
{
    addText(setNameText, "set name", juce::Colours::lightgrey);
    modelText = std::make_unique<SubscriptLabel>();
    addText(modelText, "model", juce::Colours::white);
    for (std::size_t line = 0; line < universeLines.size(); line++)
    {
        universeLines[line] = std::make_unique<SubscriptLabel>();
        addText(universeLines[line], "universe " + juce::String(line + 1), juce::Colours::white);
        universeLines[line]->setVisible(false);
    }
    addText(transportText, "transport", juce::Colours::azure);
    addText(masterText, "master", juce::Colours::azure);
    masterText->setJustificationType(juce::Justification::centredRight);
    spectrumPlot = std::make_unique<SpectrumPlot>();
    addAndMakeVisible(*spectrumPlot);
    // So that the keys reach the window through it, whatever had focus.
    setWantsKeyboardFocus(true);
}

PresentationView::~PresentationView() = default;

void PresentationView::addText(std::unique_ptr<juce::Label>& member, const juce::String& name, juce::Colour colour)
{
    if (member == nullptr)
        member = std::make_unique<juce::Label>();
    member->setName(name);
    addAndMakeVisible(*member);
    member->setColour(juce::Label::textColourId, colour);
    member->setJustificationType(juce::Justification::centredLeft);
    member->setMinimumHorizontalScale(0.6f);
    member->setInterceptsMouseClicks(false, false);
}

void PresentationView::showPresentation(const skyhum::ui::Presentation& presentation)
{
    namespace words = skyhum::ui::words;
    setNameText->setText(text(presentation.setName), juce::dontSendNotification);
    modelText->setText(text(presentation.model), juce::dontSendNotification);
    const bool universe = !presentation.universe.empty();
    modelText->setVisible(!universe);
    const bool note = !presentation.universeNote.empty();
    valuesOnFirstLine_ = note ? presentation.universe.size() : valuesOnFirstLine;
    universeLines[0]->setText(text(joined(presentation.universe, 0, valuesOnFirstLine_)), juce::dontSendNotification);
    universeLines[1]->setText(text(note ? presentation.universeNote
                                        : joined(presentation.universe, valuesOnFirstLine_, presentation.universe.size())),
                              juce::dontSendNotification);
    for (auto& line : universeLines)
        line->setVisible(universe);
    shownValues_ = presentation.universe;
    ringChosenKnob();
    transportText->setText(text(words::transport(presentation.playing)), juce::dontSendNotification);
    masterText->setText(text(words::masterVolume(presentation.master)), juce::dontSendNotification);
    spectrumPlot->shown = presentation;
    spectrumPlot->repaint();
}

void PresentationView::showChosenKnob(std::size_t knob)
{
    chosenKnob_ = knob;
    ringChosenKnob();
}

void PresentationView::ringChosenKnob()
{
    const std::size_t lineEnds[] = {valuesOnFirstLine_, shownValues_.size()};
    std::size_t first = 0;
    for (std::size_t line = 0; line < universeLines.size(); line++)
    {
        const std::size_t end = lineEnds[line];
        if (chosenKnob_ >= first && chosenKnob_ < end && chosenKnob_ < shownValues_.size())
            knobLine(universeLines[line])
                .ring(joined(shownValues_, first, chosenKnob_) + (chosenKnob_ > first ? separator : ""),
                      shownValues_[chosenKnob_]);
        else
            knobLine(universeLines[line]).ring({}, {});
        first = end;
    }
}

void PresentationView::showSpectrum(const double* spectrum)
{
    spectrumPlot->spectrum = skyhum::ui::scaledSpectrum(spectrum);
    spectrumPlot->repaint();
}

void PresentationView::paint(juce::Graphics& g)
{
    g.fillAll(background);
}

void PresentationView::resized()
{
    const float unit = unitOf(*this);
    auto area = getLocalBounds().reduced(juce::roundToInt(unit));
    const auto row = [&](float lines) { return area.removeFromTop(juce::roundToInt(lines * unit)); };
    setNameText->setFont(juce::Font(1.1f * unit));
    setNameText->setBounds(row(1.6f));
    modelText->setFont(juce::Font(1.7f * unit, juce::Font::bold));
    auto modelRow = row(2.4f);
    modelText->setBounds(modelRow);
    const int lineHeight = modelRow.getHeight() / static_cast<int>(universeLines.size());
    for (auto& line : universeLines)
    {
        line->setFont(juce::Font(1.0f * unit, juce::Font::bold));
        line->setBounds(modelRow.removeFromTop(lineHeight));
    }
    auto transportRow = row(2.0f);
    transportText->setFont(juce::Font(1.4f * unit, juce::Font::bold));
    masterText->setFont(juce::Font(1.4f * unit));
    transportText->setBounds(transportRow.removeFromLeft(transportRow.getWidth() / 2));
    masterText->setBounds(transportRow);
    area.removeFromTop(juce::roundToInt(0.5f * unit));
    spectrumPlot->setBounds(area);
}

juce::Rectangle<float> PresentationView::SpectrumPlot::plotArea() const
{
    const float unit = unitOf(*getParentComponent());
    auto area = getLocalBounds().toFloat();
    area.removeFromTop(2.2f * unit);    // the height's name and the peaks' numbers
    area.removeFromBottom(2.6f * unit); // the marks' numbers and the axis's name
    area.removeFromLeft(0.8f * unit);
    area.removeFromRight(1.6f * unit);  // room for the last mark's number
    return area;
}

float PresentationView::SpectrumPlot::xOf(double multipole) const
{
    const auto area = plotArea();
    return area.getX() + static_cast<float>(skyhum::ui::axisFraction(multipole)) * area.getWidth();
}

void PresentationView::SpectrumPlot::paint(juce::Graphics& g)
{
    namespace words = skyhum::ui::words;
    const float unit = unitOf(*getParentComponent());
    const auto area = plotArea();
    const juce::Font small(0.9f * unit);
    const juce::Font label(1.0f * unit);

    g.setColour(juce::Colours::black);
    g.fillRect(area);
    // The band that sounds, shaded from its lowest to its highest multipole.
    g.setColour(bandShade);
    g.fillRect(juce::Rectangle<float>::leftTopRightBottom(xOf(shown.bandLow), area.getY(), xOf(shown.bandHigh + 1),
                                                         area.getBottom()));

    // The line through the same points the OpenGL view draws: x from 0 to 2
    // across the view, y from -1 to 1 up it.
    juce::Path line;
    bool started = false;
    for (const auto& point : skyhum::ui::spectrumLine(spectrum))
    {
        const float x = area.getX() + point.x / 2.0f * area.getWidth();
        const float y = area.getBottom() - (point.y + 1.0f) / 2.0f * area.getHeight();
        if (!started)
            line.startNewSubPath(x, y);
        else
            line.lineTo(x, y);
        started = true;
    }
    {
        juce::Graphics::ScopedSaveState clipped(g);
        g.reduceClipRegion(area.toNearestInt());
        g.setColour(juce::Colours::white);
        g.strokePath(line, juce::PathStrokeType(juce::jmax(1.5f, 0.12f * unit)));
    }

    // The peaks that sound, each marked at its l with its number above.
    g.setFont(small);
    for (const int l : shown.soundingPeaks)
    {
        const float x = xOf(l);
        g.setColour(peakColour.withAlpha(0.7f));
        g.drawLine(x, area.getY(), x, area.getBottom(), juce::jmax(1.0f, 0.08f * unit));
        g.setColour(peakColour);
        g.drawText(juce::String(l), juce::Rectangle<float>(x - 2.0f * unit, area.getY() - 1.1f * unit, 4.0f * unit, unit),
                   juce::Justification::centred, false);
    }

    // The frequency axis: the same marks as the panel's, then its name.
    g.setColour(juce::Colours::white);
    g.drawRect(area, 1.0f);
    for (const auto& mark : skyhum::ui::axisMarks)
    {
        const float x = xOf(mark.hertz);
        g.drawLine(x, area.getBottom(), x, area.getBottom() + 0.4f * unit, 1.0f);
        g.drawText(mark.text, juce::Rectangle<float>(x - 2.0f * unit, area.getBottom() + 0.4f * unit, 4.0f * unit, unit),
                   juce::Justification::centred, false);
    }
    g.setFont(label);
    g.drawText(words::frequencyAxisName,
               juce::Rectangle<float>(area.getX(), area.getBottom() + 1.4f * unit, area.getWidth(), 1.2f * unit),
               juce::Justification::centred, false);
    // The height's name, above the plot's top left corner.
    g.drawText(words::heardAxisName, juce::Rectangle<float>(area.getX(), 0.0f, area.getWidth() * 0.6f, 1.1f * unit),
               juce::Justification::centredLeft, false);
}
