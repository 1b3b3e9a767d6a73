// The control panel: every control of the program, the spectrum view and
// the frequency axis under it. Its constructor brings the whole system up
// and its destructor takes it down again.
#pragma once

#include "osc/show_target.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

class MyOpenGLCanvas;

namespace skyhum::osc
{
class OscServer;
}

class CMBComponent : public juce::Component,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public skyhum::osc::ShowTarget,
                     private juce::AsyncUpdater
{
public:
    CMBComponent();
    ~CMBComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;

    // The name of the data set being played.
    std::string dataSetName() const;

    // What the remote control drives, on the GUI thread.
    void setValue(skyhum::osc::Control control, double value) override;
    void setBand(double low, double high) override;
    void play() override;
    void stop() override;
    skyhum::osc::ShowState state() const override;

private:
    // Acts on the remote control's messages on the GUI thread.
    void handleAsyncUpdate() override;
    juce::Slider* sliderFor(skyhum::osc::Control control) const;
    void addButton(std::unique_ptr<juce::TextButton>& member, const juce::String& name, const juce::String& text);
    void addLabel(std::unique_ptr<juce::Label>& member, const juce::String& text, float fontHeight, juce::Colour textColour,
                  const juce::String& name = "new label");
    void addSlider(std::unique_ptr<juce::Slider>& member, const juce::String& name, double minimum, double maximum,
                   double interval, juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBox);
    void blend();
    void showModelLabels();
    void startUp();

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

    // The spectrum view, also reachable by the engine through `gl`.
    std::unique_ptr<MyOpenGLCanvas> spectrumView;

    // The remote control; made once the sliders exist, gone before them.
    std::unique_ptr<skyhum::osc::OscServer> oscServer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CMBComponent)
};
