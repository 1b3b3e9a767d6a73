#include "UniverseView.h"

#include "FocusRing.h"
#include "HeardSpectrumView.h"
#include "core/knob_steps.h"
#include "panel_look.h"
#include "plain_words.h"
#include "spectrum_geometry.h"
#include "text_runs_painter.h"

#include "core/universe_geometry.h"

#include <cmath>
#include <initializer_list>

namespace
{
using skyhum::core::knobsOf;
using skyhum::core::UniverseBox;
using skyhum::core::universeKnobCount;

const juce::Colour background(skyhum::ui::panelBackground);
const juce::Colour wordsColour(0xffd3d3d3); // light grey, as the presentation's set name
const juce::Colour knobColour(0xfff0ffff);  // azure, as the panel's labels

// The panel's size: the window keeps its size and place as the views change.
constexpr int viewWidth = skyhum::ui::panelWidth;
constexpr int viewHeight = skyhum::ui::panelHeight;
constexpr int margin = 10;
const juce::Rectangle<int> spectrumArea{margin, 8, viewWidth - 2 * margin, 96};
constexpr int axisTextHeight = 14;
constexpr float axisFontHeight = 12.0f;
const juce::Colour axisNameColour(0xffa0a0aa); // the pictures' grey for an axis's name
// The knobs in two rows of four cells; the last cell holds master, Play and
// Stop. The textbook box's three leave a cell on their row for what they
// leave: the matter, and the geometry of space in words.
constexpr int gridTop = 136;
constexpr int columns = 4;
constexpr int cellWidth = (viewWidth - 2 * margin) / columns;
constexpr int cellHeight = 100;
constexpr int knobSize = 54;
constexpr int valueTop = 60;
constexpr int valueHeight = 18;
constexpr float valueFontHeight = 15.0f;
constexpr int wordsHeight = 16;
constexpr float wordsFontHeight = 12.0f;
constexpr std::size_t rows = 2;
constexpr std::size_t controlsCell = columns * rows - 1;
static_assert(knobsOf(UniverseBox::lambdaCdm).count <= controlsCell, "every ΛCDM knob has a cell");
constexpr std::size_t matterCell = knobsOf(UniverseBox::textbook).count;
static_assert(matterCell < controlsCell, "the textbook knobs and what they leave have cells");
// The geometry's word, large, where a knob would be.
constexpr float geometryFontHeight = 24.0f;
constexpr int buttonWidth = 71; // the panel's
constexpr int rowHeight = 24;
constexpr int masterLabelWidth = 50;
constexpr float masterFontHeight = 14.3f; // the panel's "master"
constexpr float transportFontHeight = 15.0f; // the panel's status line
constexpr float statusFontHeight = 12.0f;
// How far a long status (a warning) is squeezed before its end is cut; the
// whole of it is in its tooltip.
constexpr float statusNarrowest = 0.7f;
} // namespace

UniverseView::Knob::Knob()
    : juce::Slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    setColour(rotarySliderFillColourId, knobColour);
    setColour(rotarySliderOutlineColourId, knobColour.withAlpha(0.6f));
    setWantsKeyboardFocus(true);
}

void UniverseView::Knob::turns(std::size_t knob)
{
    knob_ = knob;
    setName(skyhum::core::universeKnobTable.at(knob).name);
    // No step of the framework's own: it would snap a value the knob is shown.
    setRange(skyhum::core::knobMinimum(knob), skyhum::core::knobMaximum(knob), 0.0);
    // A double click brings the knob back to where a universe of its box starts.
    skyhum::core::UniversePoint start;
    start.box = skyhum::core::universeKnobTable.at(knob).box;
    setDoubleClickReturnValue(true, skyhum::core::knobValue(start, knob));
}

double UniverseView::Knob::snapValue(double attemptedValue, DragMode)
{
    return skyhum::core::knobSnapped(knob_, attemptedValue);
}

void UniverseView::Knob::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.eventTime == lastWheel_)
        return;
    lastWheel_ = event.eventTime;
    const float delta = (std::abs(wheel.deltaX) > std::abs(wheel.deltaY) ? -wheel.deltaX : wheel.deltaY) *
                        (wheel.isReversed ? -1.0f : 1.0f);
    if (delta == 0.0f)
        return;
    setValue(skyhum::core::knobStepped(knob_, getValue(), delta > 0.0f ? 1 : -1, event.mods.isShiftDown()),
             juce::sendNotificationSync);
}

void UniverseView::Knob::mouseDown(const juce::MouseEvent& event)
{
    if (onChosen)
        onChosen();
    juce::Slider::mouseDown(event);
}

void UniverseView::Knob::focusGained(FocusChangeType cause)
{
    if (onChosen)
        onChosen();
    juce::Slider::focusGained(cause);
}

UniverseView::UniverseView()
{
    for (std::size_t knob = 0; knob < knobs.size(); knob++)
    {
        knobs[knob].turns(knob);
        knobs[knob].onChosen = [this, knob] { choose(knob); };
        knobs[knob].addListener(this);
        addChildComponent(knobs[knob]);
    }
    showBoxKnobs();

    const auto& row = skyhum::core::rowOf(skyhum::core::Control::Master);
    master.setSliderStyle(juce::Slider::LinearHorizontal);
    master.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    master.setRange(row.minimum, row.maximum, row.step);
    master.setValue(row.start, juce::dontSendNotification);
    master.addListener(this);
    addAndMakeVisible(master);

    playButton.setTooltip(skyhum::ui::words::playTooltip);
    stopButton.setTooltip(skyhum::ui::words::stopTooltip);
    for (auto* button : {&playButton, &stopButton})
    {
        button->addListener(this);
        addAndMakeVisible(*button);
    }

    spectrumView = std::make_unique<HeardSpectrumView>();
    addAndMakeVisible(*spectrumView);

    transportText.setName("transport");
    transportText.setFont(juce::Font(transportFontHeight, juce::Font::bold));
    statusText.setName("status");
    statusText.setFont(juce::Font(statusFontHeight));
    statusText.setMinimumHorizontalScale(statusNarrowest);
    for (auto* label : {&transportText, &statusText})
    {
        label->setColour(juce::Label::textColourId, knobColour);
        label->setJustificationType(juce::Justification::centred);
        label->setBorderSize({});
        addAndMakeVisible(*label);
    }
    showPlaying(false);

    // Tab turns from knob to knob only: the keys have nothing to do on the
    // master or the buttons, which a click leaves the focus off.
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    for (auto* other : std::initializer_list<juce::Component*>{&master, &playButton, &stopButton, &transportText,
                                                               &statusText})
        other->setWantsKeyboardFocus(false);
    setSize(viewWidth, viewHeight);
}

UniverseView::~UniverseView() = default;

void UniverseView::showControls(const skyhum::core::ControlState& state)
{
    master.setValue(state.master, juce::dontSendNotification);
    master.setTooltip(juce::String::fromUTF8(skyhum::ui::words::masterTooltip(state.master).c_str()));
    if (!state.universePoint)
        return;
    const bool otherBox = state.universePoint->box != shown_.box;
    shown_ = *state.universePoint;
    if (otherBox)
        showBoxKnobs();
    const auto box = knobsOf(shown_.box);
    for (std::size_t knob = box.first; knob < box.first + box.count; knob++)
        knobs[knob].setValue(skyhum::core::knobValue(shown_, knob), juce::dontSendNotification);
    repaint();
}

void UniverseView::showBoxKnobs()
{
    for (auto& knob : knobs)
        knob.setVisible(skyhum::core::universeKnobTable[knob.knob()].box == shown_.box);
    const auto box = knobsOf(shown_.box);
    for (std::size_t knob = box.first; knob < box.first + box.count; knob++)
        knobs[knob].setValue(skyhum::core::knobValue(shown_, knob), juce::dontSendNotification);
    if (chosen_ < box.first || chosen_ >= box.first + box.count)
    {
        chosen_ = box.first;
        // The keys' focus follows, where it was on a knob now hidden.
        focusChosenKnob();
    }
}

void UniverseView::showSpectrum(const double* spectrum)
{
    spectrumView->showSpectrum(spectrum);
}

void UniverseView::showLoading()
{
    status_.loading();
    showStatus();
}

void UniverseView::showReady()
{
    status_.ready();
    showStatus();
}

void UniverseView::showWarning(const std::string& warning)
{
    status_.warning(warning);
    showStatus();
}

void UniverseView::showNoAudioOutput()
{
    status_.noAudioOutput();
    showStatus();
}

void UniverseView::showRefused(const std::string& message)
{
    status_.refused(message);
    showStatus();
}

void UniverseView::showPlayStarted(bool started)
{
    status_.playStarted(started);
    showStatus();
}

void UniverseView::showStatus()
{
    statusText.setText(juce::String::fromUTF8(status_.text().c_str()), juce::dontSendNotification);
    statusText.setTooltip(juce::String::fromUTF8(status_.tooltip().c_str()));
}

void UniverseView::showPlaying(bool playing)
{
    transportText.setText(skyhum::ui::words::transport(playing), juce::dontSendNotification);
}

std::size_t UniverseView::chosenPlace() const
{
    return chosen_ - knobsOf(shown_.box).first;
}

void UniverseView::chooseNextKnob(bool forward)
{
    const auto box = knobsOf(shown_.box);
    choose(box.first + (chosenPlace() + (forward ? 1 : box.count - 1)) % box.count);
    focusChosenKnob();
}

void UniverseView::turnChosenKnob(int direction, bool fine)
{
    if (target_ != nullptr)
        target_->setKnob(chosen_, skyhum::core::knobStepped(chosen_, knobs[chosen_].getValue(), direction, fine));
}

void UniverseView::focusChosenKnob()
{
    if (isShowing())
        knobs[chosen_].grabKeyboardFocus();
}

void UniverseView::choose(std::size_t knob)
{
    if (knob == chosen_)
        return;
    chosen_ = knob;
    repaint();
}

std::size_t UniverseView::cellOfKnob(std::size_t knob) const
{
    return knob - knobsOf(skyhum::core::universeKnobTable.at(knob).box).first;
}

juce::Rectangle<int> UniverseView::cellOf(std::size_t cell) const
{
    const int column = static_cast<int>(cell) % columns;
    const int row = static_cast<int>(cell) / columns;
    return {margin + column * cellWidth, gridTop + row * cellHeight, cellWidth, cellHeight};
}

void UniverseView::paint(juce::Graphics& g)
{
    g.fillAll(background);

    // The frequency axis under the spectrum, at the marks the panel has.
    // A number at either end moves inward only as far as it must.
    g.setColour(juce::Colours::white);
    const juce::Font axisFont(axisFontHeight);
    g.setFont(axisFont);
    const auto axis = spectrumArea.withY(spectrumArea.getBottom()).withHeight(axisTextHeight);
    for (const auto& mark : skyhum::ui::axisMarks)
    {
        const int x = spectrumArea.getX() +
                      juce::roundToInt(skyhum::ui::axisFraction(mark.hertz) * spectrumArea.getWidth());
        const int width = axisFont.getStringWidth(mark.text) + 2;
        const auto box = juce::Rectangle<int>(x - width / 2, axis.getY(), width, axis.getHeight()).constrainedWithin(axis);
        g.drawText(mark.text, box, juce::Justification::centred, false);
    }
    g.setColour(axisNameColour);
    g.drawText(skyhum::ui::words::frequencyAxisName, axis.translated(0, axisTextHeight), juce::Justification::centred,
               false);

    // A unit's raised signs (10⁻⁹) and a symbol's lowered ones (Ω_Λ) are
    // drawn in the same face, so that every knob's value reads alike.
    const auto line = [&](std::size_t cell, const std::string& utf8, int top, int height, const juce::Font& font) {
        skyhum::ui::drawTextRuns(g, utf8, cellOf(cell).withTrimmedTop(top).withHeight(height).reduced(2, 0).toFloat(),
                                 font, juce::Justification::centred);
    };
    const auto box = knobsOf(shown_.box);
    for (std::size_t k = box.first; k < box.first + box.count; k++)
    {
        g.setColour(knobColour);
        line(cellOfKnob(k), skyhum::core::knobText(shown_, k), valueTop, valueHeight,
             juce::Font(valueFontHeight, juce::Font::bold));
        g.setColour(wordsColour);
        line(cellOfKnob(k), skyhum::core::universeKnobTable[k].words, valueTop + valueHeight, wordsHeight,
             juce::Font(wordsFontHeight));
    }
    if (shown_.box == UniverseBox::textbook)
    {
        // Where a knob would be, the geometry in a word; under it, the
        // matter the knobs leave, as a knob's value and words are written.
        g.setColour(knobColour);
        g.setFont(juce::Font(geometryFontHeight, juce::Font::bold));
        g.drawText(skyhum::core::geometryWords(shown_.textbook),
                   cellOf(matterCell).withTrimmedTop(4).withHeight(knobSize), juce::Justification::centred, false);
        line(matterCell, skyhum::core::matterText(shown_.textbook), valueTop, valueHeight,
             juce::Font(valueFontHeight, juce::Font::bold));
        g.setColour(wordsColour);
        line(matterCell, skyhum::ui::words::matterWords, valueTop + valueHeight, wordsHeight,
             juce::Font(wordsFontHeight));
    }
    drawFocusRing(g, knobs[chosen_].getBounds());

    g.setColour(knobColour);
    g.setFont(juce::Font(masterFontHeight));
    g.drawText("master", master.getBounds().withX(cellOf(controlsCell).getX()).withWidth(masterLabelWidth),
               juce::Justification::centredLeft, false);
}

void UniverseView::resized()
{
    spectrumView->setBounds(spectrumArea);
    for (auto& knob : knobs)
    {
        const auto cell = cellOf(cellOfKnob(knob.knob()));
        knob.setBounds(cell.getCentreX() - knobSize / 2, cell.getY() + 4, knobSize, knobSize);
    }
    auto controls = cellOf(controlsCell).reduced(margin / 2);
    auto masterRow = controls.removeFromTop(rowHeight);
    masterRow.removeFromLeft(masterLabelWidth);
    master.setBounds(masterRow);
    transportText.setBounds(controls.removeFromTop(rowHeight));
    auto buttons = controls.removeFromTop(rowHeight);
    playButton.setBounds(buttons.removeFromLeft(buttonWidth));
    stopButton.setBounds(buttons.removeFromRight(buttonWidth));
    statusText.setBounds(controls);
}

// A hand moved a knob or the master, which put the value where a hand may:
// it goes to the program, which shows it back.
void UniverseView::sliderValueChanged(juce::Slider* slider)
{
    if (target_ == nullptr)
        return;
    if (slider == &master)
    {
        target_->setValue(skyhum::core::Control::Master, master.getValue());
        return;
    }
    for (auto& knob : knobs)
        if (slider == &knob)
            target_->setKnob(knob.knob(), knob.getValue());
}

void UniverseView::buttonClicked(juce::Button* button)
{
    if (target_ == nullptr)
        return;
    if (button == &playButton)
        target_->play();
    else if (button == &stopButton)
        target_->stop();
}
