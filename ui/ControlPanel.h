// The control panel: every control of the program, the spectrum view and
// the frequency axis under it. It lays out its widgets and forwards what the
// user does to its listener; it starts nothing itself.
#pragma once

#include "core/show_target.h"
#include "panel_display.h"
#include "status_line.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

class FocusRing;
class HeardSpectrumView;

class ControlPanel : public juce::Component,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public skyhum::ui::PanelDisplay
{
public:
    ControlPanel();
    ~ControlPanel() override;

    // Where the user's moves go; null: nowhere. Set before the message
    // loop runs.
    void setTarget(skyhum::core::ShowTarget* target) { target_ = target; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;

    // PanelDisplay
    void showLoading() override;
    void showReady() override;
    void showWarning(const std::string& warning) override;
    void showNoAudioOutput() override;
    void showRefused(const std::string& message) override;
    void showSpectrum(const double* spectrum) override;
    void showModelLabels(const std::string& configuration, const std::string& position) override;
    void showControls(const skyhum::core::ControlState& state) override;
    void showPlayStarted(bool started) override;

    // The slider that shows a control, for its range and step.
    juce::Slider& sliderOf(skyhum::core::Control control) const;
    // Tab was pressed: the focused control shows a ring from now on.
    void showFocusRing();

private:
    // The controls take the keyboard focus in turn with Tab, in the order
    // they are read on the panel.
    void setUpKeyboardFocus();
    void addButton(std::unique_ptr<juce::TextButton>& member, const juce::String& name, const juce::String& text);
    void addLabel(std::unique_ptr<juce::Label>& member, const juce::String& text, float fontHeight, juce::Colour textColour,
                  const juce::String& name = "new label");
    // A slider with its control's range and step, from the table of controls.
    void addSlider(std::unique_ptr<juce::Slider>& member, const juce::String& name, skyhum::core::Control control,
                   juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBox);
    // Every control's tooltip with the value it now holds.
    void describeValues();
    // The status line's words, and their tooltip.
    void showStatus();

    skyhum::core::ShowTarget* target_ = nullptr;
    skyhum::ui::StatusLine status_;
    // Whether the peak width has come into effect, for its tooltip.
    bool peakWidthMoved_ = false;
    // The model sliders' labels from the program; empty: the set has none.
    std::string configurationLabel_;
    std::string positionLabel_;

    // Declared, created and deleted in this order.
    std::unique_ptr<juce::TextButton> playButton;
    std::unique_ptr<juce::TextButton> stopButton;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::Slider> masterSlider;
    std::unique_ptr<juce::Label> masterLabel;
    std::unique_ptr<juce::Slider> interpSlider;
    std::unique_ptr<juce::Slider> omVSlider;
    std::unique_ptr<juce::Label> omVLabel;
    std::unique_ptr<juce::Label> interpLabel;
    std::unique_ptr<juce::Label> variant1Label;
    std::unique_ptr<juce::Label> variant2Label;
    std::unique_ptr<juce::Label> variant3Label;
    std::unique_ptr<juce::Slider> bandSlider;
    std::unique_ptr<juce::Label> bandLabel;
    std::unique_ptr<juce::Slider> bwSlider;
    std::unique_ptr<juce::Label> bwLabel;
    std::unique_ptr<juce::Label> bwLargeLabel;
    std::unique_ptr<juce::Label> bwSmallLabel;
    std::unique_ptr<juce::Label> bandHighLabel;
    std::unique_ptr<juce::Label> bandLowLabel;
    std::unique_ptr<juce::Label> axis0Label;
    std::unique_ptr<juce::Label> axis1000Label;
    std::unique_ptr<juce::Label> axis2000Label;
    std::unique_ptr<juce::Label> axis3000Label;
    std::unique_ptr<juce::Label> axisUnitLabel;
    std::unique_ptr<juce::Label> tick1000Label;
    std::unique_ptr<juce::Label> tick2000Label;
    std::unique_ptr<juce::Label> tick3000Label;
    std::unique_ptr<juce::Label> axis1500Label;
    std::unique_ptr<juce::Label> tick1500Label;
    std::unique_ptr<juce::Label> axis2500Label;
    std::unique_ptr<juce::Label> tick2500Label;
    std::unique_ptr<juce::Label> axis500Label;
    std::unique_ptr<juce::Label> tick500Label;

    std::unique_ptr<HeardSpectrumView> spectrumView;
    std::unique_ptr<FocusRing> focusRing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ControlPanel)
};
