/*
 * Builds the panel's widgets, places them at fixed pixel positions and carries traffic both ways
 * between them and the program. Moves and clicks go out through target_, while the PanelDisplay
 * methods bring status, spectrum, labels and control values in. Incoming values are set without
 * notification, so they do not go out again as if the user had moved something. Status text passes
 * through status_ and showStatus(). Value tooltips are rebuilt by describeValues(), which reads
 * the sliders themselves, so these have to be set before it runs.
 */
#include "ControlPanel.h"

#include "FocusRing.h"
#include "LookAndFeel.h"
#include "panel_look.h"
#include "HeardSpectrumView.h"
#include "plain_words.h"

namespace
{
const juce::Colour panelColour(skyhum::ui::panelBackground);
} // namespace

// The order matters: widgets first, then tooltips, look and feel, keyboard focus and finally the
// size. target_ is still null throughout, so a listener callback raised while building goes
// nowhere.
ControlPanel::ControlPanel()
{
    namespace Colours = juce::Colours;
    using juce::Slider;

    addButton(playButton, "play button", "Play");
    addButton(stopButton, "stop button", "Stop");
    addLabel(statusLabel, {}, 15.0f, Colours::azure);
    using skyhum::core::Control;
    addSlider(masterSlider, "new slider", Control::Master, Slider::LinearVertical, Slider::NoTextBox);
    addLabel(masterLabel, "master", 14.3f, Colours::azure);
    addSlider(interpSlider, "osc slider", Control::Position, Slider::LinearHorizontal, Slider::NoTextBox);
    // This style gives the slider a text box and two buttons as child components, which is why
    // describeValues() and setUpKeyboardFocus() both walk through its children.
    addSlider(omVSlider, "osd omv", Control::Configuration, Slider::IncDecButtons, Slider::TextBoxLeft);
    addLabel(omVLabel, "omega vacuum\nfile number", 15.0f, Colours::azure, "omV label");
    addLabel(interpLabel, "omega baryon\nconfig:", 15.0f, Colours::azure);
    addLabel(variant1Label, "1", 15.0f, Colours::azure);
    addLabel(variant2Label, "2", 15.0f, Colours::azure);
    addLabel(variant3Label, "3", 15.0f, Colours::azure);
    // This slider has two thumbs. Its values are read with getMinValue() and getMaxValue(), not
    // with getValue() as for the others.
    addSlider(bandSlider, "new slider", Control::Band, Slider::TwoValueVertical, Slider::NoTextBox);
    addLabel(bandLabel, "bpf", 14.3f, Colours::azure);
    addSlider(bwSlider, "db slider", Control::PeakWidth, Slider::LinearVertical, Slider::NoTextBox);
    addLabel(bwLabel, "peak bw", 14.3f, Colours::azure);
    addLabel(bwLargeLabel, "large", 14.3f, Colours::azure);
    addLabel(bwSmallLabel, "small", 14.3f, Colours::azure);
    addLabel(bandHighLabel, "3kz", 14.3f, Colours::azure);
    addLabel(bandLowLabel, "40hz", 14.3f, Colours::azure);
    addLabel(axis0Label, "0", 15.0f, Colours::white);
    addLabel(axis1000Label, "1000", 15.0f, Colours::white);
    addLabel(axis2000Label, "2000", 15.0f, Colours::white);
    addLabel(axis3000Label, "3000", 15.0f, Colours::white);
    addLabel(axisUnitLabel, "Hz", 15.0f, Colours::white);
    addLabel(tick1000Label, "|", 15.0f, Colours::white);
    addLabel(tick2000Label, "|", 15.0f, Colours::white);
    addLabel(tick3000Label, "|", 15.0f, Colours::white);
    addLabel(axis1500Label, "1500", 15.0f, Colours::white);
    addLabel(tick1500Label, "|", 15.0f, Colours::white);
    addLabel(axis2500Label, "2500", 15.0f, Colours::white);
    addLabel(tick2500Label, "|", 15.0f, Colours::white);
    addLabel(axis500Label, "500", 15.0f, Colours::white);
    addLabel(tick500Label, "|", 15.0f, Colours::white);

    spectrumView = std::make_unique<HeardSpectrumView>();
    addAndMakeVisible(*spectrumView);

    playButton->setTooltip(skyhum::ui::words::playTooltip);
    stopButton->setTooltip(skyhum::ui::words::stopTooltip);
    // The model labels are still empty and peakWidthMoved_ is false, so these first tooltips
    // describe the sliders' starting values.
    describeValues();

    installDefaultLookAndFeel();
    // The widgets were built under the framework's own look: the slider's
    // text box and buttons were made by it. Installing a default tells only
    // windows already on the desktop, and the panel is not in one yet, so
    // it passes the change on itself and every widget remakes its parts.
    sendLookAndFeelChange();
    // Has to follow the look-and-feel change: that replaces the child parts of omVSlider, and
    // settings made on the old parts would be lost with them.
    setUpKeyboardFocus();
    // A change of size calls resized() at once, which dereferences every widget, the spectrum view
    // and the focus ring. All of them must exist by now.
    setSize(skyhum::ui::panelWidth, skyhum::ui::panelHeight);
}

// Like the other status methods, this only tells status_ what happened and then copies the outcome
// to the label. The panel itself holds no wording for the status line.
void ControlPanel::showLoading()
{
    status_.loading();
    showStatus();
}

void ControlPanel::showReady()
{
    status_.ready();
    showStatus();
}

void ControlPanel::showWarning(const std::string& warning)
{
    status_.warning(warning);
    showStatus();
}

void ControlPanel::showNoAudioOutput()
{
    status_.noAudioOutput();
    showStatus();
}

void ControlPanel::showRefused(const std::string& message)
{
    status_.refused(message);
    showStatus();
}

// Text and tooltip are set together so that they cannot describe different states. Both are
// converted explicitly as UTF-8, since juce::String does not read a plain char pointer that way.
void ControlPanel::showStatus()
{
    statusLabel->setText(juce::String::fromUTF8(status_.text().c_str()), juce::sendNotification);
    statusLabel->setTooltip(juce::String::fromUTF8(status_.tooltip().c_str()));
}

void ControlPanel::showSpectrum(const double* spectrum)
{
    spectrumView->showSpectrum(spectrum);
}

// The model's labels as tooltips of the two model sliders: the
// configuration's on its slider, the configuration's and the position
// between the variants on the position slider. Empty when the set has none.
void ControlPanel::showModelLabels(const std::string& configuration, const std::string& position)
{
    // The labels are kept because showControls() also rebuilds the tooltips and brings no labels
    // with it. Without these copies they would vanish at the next change of a value.
    configurationLabel_ = configuration;
    positionLabel_ = position;
    describeValues();
}

// Rebuilds each value tooltip from what the sliders hold at this moment. The tooltips of the two
// buttons are fixed and are left alone.
void ControlPanel::describeValues()
{
    namespace words = skyhum::ui::words;
    const auto text = [](const std::string& s) { return juce::String::fromUTF8(s.c_str()); };
    masterSlider->setTooltip(text(words::masterTooltip(masterSlider->getValue())));
    bwSlider->setTooltip(text(words::peakWidthTooltip(bwSlider->getValue(), peakWidthMoved_)));
    // The casts drop the fraction instead of rounding: an end at 99.9 would be described as 99.
    bandSlider->setTooltip(text(words::bandTooltip(static_cast<int>(bandSlider->getMinValue()),
                                                   static_cast<int>(bandSlider->getMaxValue()))));
    const auto configurationTip =
        text(words::configurationTooltip(static_cast<int>(omVSlider->getValue()), configurationLabel_));
    omVSlider->setTooltip(configurationTip);
    // The mouse rests on the slider's text box or buttons, which keep the
    // tooltip they had when they were made; give them the label too.
    for (auto* child : omVSlider->getChildren())
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(child))
            client->setTooltip(configurationTip);
    interpSlider->setTooltip(text(words::positionTooltip(interpSlider->getValue(), positionLabel_)));
}

// The sliders move without telling anyone: the state they show is already
// the program's. The band's upper end first: the lower one may never rise
// above it.
void ControlPanel::showControls(const skyhum::core::ControlState& state)
{
    // The panel listens to its own sliders, so a notification here would send the value straight
    // back to target_, while the sliders further down still held the old state. Each slider also
    // limits the value to its range and snaps it to its step.
    masterSlider->setValue(state.master, juce::dontSendNotification);
    omVSlider->setValue(state.configuration, juce::dontSendNotification);
    interpSlider->setValue(state.position, juce::dontSendNotification);
    bwSlider->setValue(state.peakWidthShown, juce::dontSendNotification);
    // Both ends go in with one call, so neither is held back by the other's old value. Going from
    // 100-200 to 500-900 by setting the lower end alone first would stop it at 200.
    bandSlider->setMinAndMaxValues(state.synthesis.bandLow, state.synthesis.bandHigh, juce::dontSendNotification);
    // Set before describeValues(), which passes the flag on to the peak width tooltip.
    peakWidthMoved_ = state.peakWidthMoved;
    describeValues();
}

void ControlPanel::showPlayStarted(bool started)
{
    status_.playStarted(started);
    showStatus();
}

// Left to themselves, the unique_ptr members would be deleted in reverse order of declaration;
// resetting them by hand gives the order promised in the header. A new widget needs its own line
// here, or it is deleted after all of these. Each child removes itself from the panel as it goes.
// target_ is not owned and is left alone.
ControlPanel::~ControlPanel()
{
    playButton = nullptr;
    stopButton = nullptr;
    statusLabel = nullptr;
    masterSlider = nullptr;
    masterLabel = nullptr;
    interpSlider = nullptr;
    omVSlider = nullptr;
    omVLabel = nullptr;
    interpLabel = nullptr;
    variant1Label = nullptr;
    variant2Label = nullptr;
    variant3Label = nullptr;
    bandSlider = nullptr;
    bandLabel = nullptr;
    bwSlider = nullptr;
    bwLabel = nullptr;
    bwLargeLabel = nullptr;
    bwSmallLabel = nullptr;
    bandHighLabel = nullptr;
    bandLowLabel = nullptr;
    axis0Label = nullptr;
    axis1000Label = nullptr;
    axis2000Label = nullptr;
    axis3000Label = nullptr;
    axisUnitLabel = nullptr;
    tick1000Label = nullptr;
    tick2000Label = nullptr;
    tick3000Label = nullptr;
    axis1500Label = nullptr;
    tick1500Label = nullptr;
    axis2500Label = nullptr;
    tick2500Label = nullptr;
    axis500Label = nullptr;
    tick500Label = nullptr;

    // The ring holds a reference to this panel and is registered with the desktop, so it has to go
    // while the panel still exists.
    focusRing = nullptr;
    spectrumView = nullptr;
}

void ControlPanel::setUpKeyboardFocus()
{
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    // The order of this array is the Tab order: masterSlider gets 1 and stopButton gets 7. To move
    // a stop, move its entry.
    juce::Component* const controls[] = {masterSlider.get(), bwSlider.get(),   bandSlider.get(), interpSlider.get(),
                                         omVSlider.get(),    playButton.get(), stopButton.get()};
    // Counting starts at 1 because JUCE takes 0 to mean that no explicit order was given.
    int order = 1;
    for (auto* control : controls)
    {
        control->setWantsKeyboardFocus(true);
        control->setExplicitFocusOrder(order++);
    }
    // The configuration slider's own + and - buttons are part of it, not
    // stops of their own. They were made by the look-and-feel change above.
    for (auto* part : omVSlider->getChildren())
        part->setWantsKeyboardFocus(false);

    focusRing = std::make_unique<FocusRing>(*this);
    addAndMakeVisible(*focusRing);
}

void ControlPanel::addButton(std::unique_ptr<juce::TextButton>& member, const juce::String& name, const juce::String& text)
{
    // The first argument is the component's name, not the text on the button, which is set below.
    // The empty second one is the tooltip, filled in later by the constructor.
    member = std::make_unique<juce::TextButton>(name, juce::String());
    addAndMakeVisible(*member);
    member->setButtonText(text);
    member->addListener(this);
}

void ControlPanel::addLabel(std::unique_ptr<juce::Label>& member, const juce::String& text, float fontHeight,
                            juce::Colour textColour, const juce::String& name)
{
    member = std::make_unique<juce::Label>(name, text);
    addAndMakeVisible(*member);
    member->setFont(juce::Font(fontHeight, juce::Font::plain));
    member->setJustificationType(juce::Justification::centredLeft);
    // Neither a single nor a double click opens an editor, so the two TextEditor colours below
    // would matter only if a label were made editable.
    member->setEditable(false, false, false);
    member->setColour(juce::Label::textColourId, textColour);
    member->setColour(juce::TextEditor::textColourId, juce::Colours::black);
    member->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
}

void ControlPanel::addSlider(std::unique_ptr<juce::Slider>& member, const juce::String& name,
                             skyhum::core::Control control, juce::Slider::SliderStyle style,
                             juce::Slider::TextEntryBoxPosition textBox)
{
    // Limits and step come from the control's row, so a change there reaches the slider without an
    // edit here.
    const auto& row = skyhum::core::rowOf(control);
    member = std::make_unique<juce::Slider>(name);
    addAndMakeVisible(*member);
    member->setRange(row.minimum, row.maximum, row.step);
    member->setSliderStyle(style);
    // The false leaves the text box open to typing. The size of 80 by 20 has no effect on sliders
    // created with NoTextBox.
    member->setTextBoxStyle(textBox, false, 80, 20);
    // Added last, so that fitting the initial value into the new range does not reach
    // sliderValueChanged().
    member->addListener(this);
}

void ControlPanel::paint(juce::Graphics& g)
{
    g.fillAll(panelColour);
}

// All positions are absolute pixels, so the widgets neither move nor stretch with the panel; only
// the focus ring follows its size.
void ControlPanel::resized()
{
    playButton->setBounds(282, 310, 71, 24);
    stopButton->setBounds(362, 310, 71, 24);
    statusLabel->setBounds(56, 310, 218, 24);
    masterSlider->setBounds(536, 40, 47, 168);
    masterLabel->setBounds(536, 16, 55, 24);
    interpSlider->setBounds(50, 278, 384, 24);
    omVSlider->setBounds(442, 278, 150, 24);
    omVLabel->setBounds(439, 302, 150, 32);
    interpLabel->setBounds(0, 245, 96, 32);
    variant1Label->setBounds(50, 263, 23, 24);
    variant2Label->setBounds(239, 265, 23, 24);
    variant3Label->setBounds(416, 264, 23, 24);
    bandSlider->setBounds(649, 56, 31, 136);
    bandLabel->setBounds(652, 17, 32, 24);
    bwSlider->setBounds(592, 56, 40, 131);
    bwLabel->setBounds(585, 16, 56, 24);
    bwLargeLabel->setBounds(595, 40, 40, 24);
    bwSmallLabel->setBounds(596, 186, 40, 24);
    bandHighLabel->setBounds(652, 39, 40, 24);
    bandLowLabel->setBounds(649, 187, 40, 24);
    axis0Label->setBounds(5, 219, 16, 25);
    axis1000Label->setBounds(163, 219, 40, 25);
    axis2000Label->setBounds(333, 219, 40, 25);
    axis3000Label->setBounds(492, 219, 40, 25);
    axisUnitLabel->setBounds(527, 219, 32, 25);
    // The ticks are matched to the spectrum view by hand. From 93 for 500 to 505 for 3000 they
    // advance about 82 pixels per 500 Hz, which puts 0 near x = 10, the view's left edge. If the
    // view moves or its scale changes, the ticks and numbers must be moved too.
    tick1000Label->setBounds(178, 203, 18, 25);
    tick2000Label->setBounds(343, 203, 13, 25);
    tick3000Label->setBounds(505, 203, 16, 25);
    axis1500Label->setBounds(249, 219, 40, 25);
    tick1500Label->setBounds(260, 203, 18, 25);
    axis2500Label->setBounds(417, 219, 40, 25);
    tick2500Label->setBounds(427, 203, 18, 25);
    axis500Label->setBounds(83, 219, 40, 25);
    tick500Label->setBounds(93, 203, 18, 25);
    spectrumView->setBounds(10, 10, 500, 200);
    // The ring covers the panel from its origin, so a rectangle in panel coordinates can be drawn
    // in the ring unchanged.
    focusRing->setBounds(getLocalBounds());
}

// A hand moved a slider, which has limited and snapped the value: it goes
// to the program, which shows it back.
void ControlPanel::sliderValueChanged(juce::Slider* slider)
{
    // Until setTarget() has been called there is nobody to tell: the slider moves, but nothing
    // else happens.
    if (target_ == nullptr)
        return;
    using skyhum::core::Control;
    // Senders are told apart by address, not by name, since two sliders share the name "new
    // slider". The band sends both ends in one call, whichever thumb moved, so the target gets a
    // matching pair.
    if (slider == bandSlider.get())
        target_->setBand(bandSlider->getMinValue(), bandSlider->getMaxValue());
    else if (slider == masterSlider.get())
        target_->setValue(Control::Master, slider->getValue());
    else if (slider == omVSlider.get())
        target_->setValue(Control::Configuration, slider->getValue());
    else if (slider == interpSlider.get())
        target_->setValue(Control::Position, slider->getValue());
    else if (slider == bwSlider.get())
        target_->setValue(Control::PeakWidth, slider->getValue());
}

// Only passes the click on. The status line changes when the program calls one of the show
// methods, not here.
void ControlPanel::buttonClicked(juce::Button* button)
{
    if (target_ == nullptr)
        return;
    if (button == playButton.get())
        target_->play();
    else if (button == stopButton.get())
        target_->stop();
}

juce::Slider& ControlPanel::sliderOf(skyhum::core::Control control) const
{
    switch (control)
    {
    case skyhum::core::Control::Master:
        return *masterSlider;
    case skyhum::core::Control::Configuration:
        return *omVSlider;
    case skyhum::core::Control::Position:
        return *interpSlider;
    case skyhum::core::Control::PeakWidth:
        return *bwSlider;
    case skyhum::core::Control::Band:
    case skyhum::core::Control::Crossfade:
        break;
    }
    // Band leaves the switch and ends here, which also gives the function a result for a value
    // that matches no case. The reference is valid only as long as the panel lives.
    return *bandSlider;
}

// May be called at every press of Tab, since the ring ignores calls after the first.
void ControlPanel::showFocusRing()
{
    focusRing->show();
}
