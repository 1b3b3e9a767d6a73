#include "CMBComponent.h"

#include "LookAndFeel.h"
#include "MyOpenGLCanvas.h"
#include "audio/playback.h"
#include "data/data_set.h"
#include "engine/engine.h"
#include "app/launch_options.h"
#include "osc/osc_server.h"

namespace
{
const juce::Colour panelColour(0xff003650);
const juce::String noAudioOutput("no audio output");
const juce::String readyText("ready, push play ->");
} // namespace

CMBComponent::CMBComponent()
{
    namespace Colours = juce::Colours;
    using juce::Slider;

    addButton(playButton, "play button", "Play");
    addButton(stopButton, "stop button", "Stop");
    addLabel(statusLabel, {}, 15.0f, Colours::azure);
    addSlider(masterSlider, "new slider", 0.0, 1.0, 0.01, Slider::LinearVertical, Slider::NoTextBox);
    addLabel(masterLabel, "master", 14.3f, Colours::azure);
    addSlider(interpSlider, "osc slider", 0.0, 2.0, 0.001, Slider::LinearHorizontal, Slider::NoTextBox);
    addSlider(omVSlider, "osd omv", 1, 5, 1, Slider::IncDecButtons, Slider::TextBoxLeft);
    addLabel(omVLabel, "omega vacuum\nfile number", 15.0f, Colours::azure, "omV label");
    addLabel(interpLabel, "omega baryon\nconfig:", 15.0f, Colours::azure);
    addLabel(variant1Label, "1", 15.0f, Colours::azure);
    addLabel(variant2Label, "2", 15.0f, Colours::azure);
    addLabel(variant3Label, "3", 15.0f, Colours::azure);
    addSlider(bandSlider, "new slider", 40, 2999, 1, Slider::TwoValueVertical, Slider::NoTextBox);
    addLabel(bandLabel, "bpf", 14.3f, Colours::azure);
    addSlider(bwSlider, "db slider", 0.01, 1.0, 0.0001, Slider::LinearVertical, Slider::NoTextBox);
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

    spectrumView = std::make_unique<MyOpenGLCanvas>();
    gl = spectrumView.get();
    addAndMakeVisible(*spectrumView);

    installDefaultLookAndFeel();
    // The widgets were built under the framework's own look: the slider's
    // text box and buttons were made by it. Installing a default tells only
    // windows already on the desktop, and the panel is not in one yet, so
    // it passes the change on itself and every widget remakes its parts.
    sendLookAndFeelChange();
    setSize(700, 340);

    startUp();
}

// Brings up audio, remote control and the engine, then queues the initial
// control values; their notifications arrive once the message loop runs.
void CMBComponent::startUp()
{
    audioSetup();
    const auto& options = skyhum::app::launchOptions();
    // The server thread wakes the GUI thread, which then acts on what came.
    oscServer = std::make_unique<skyhum::osc::OscServer>(options.oscPort, options.oscListen, *this,
                                                         [this] { triggerAsyncUpdate(); });
    fftwSetup();
    statusLabel->setText("loading data files...", juce::sendNotification);
    readAllFilesCMBFAST();
    findPeaks();
    soundInterp(1, 0.0f);
    masterSlider->setValue(0.5, juce::sendNotificationAsync);
    // The upper value first: the lower one may never rise above it.
    bandSlider->setMaxValue(3000, juce::sendNotificationAsync, false);
    bandSlider->setMinValue(40, juce::sendNotificationAsync, false);
    bwSlider->setValue(0.7, juce::dontSendNotification);
    modFFT();
    statusLabel->setText(readyText, juce::sendNotification);
    showModelLabels();
}

// The labels of the model sounding, as tooltips of the two model sliders:
// the configuration's on its slider, the configuration's and the position
// between the variants on the position slider. Empty when the set has none.
void CMBComponent::showModelLabels()
{
    const auto& set = skyhum::data::activeDataSet();
    const auto configuration = static_cast<int>(omVSlider->getValue());
    const auto configurationLabel = juce::String::fromUTF8(set.configurations[static_cast<size_t>(configuration - 1)].c_str());
    omVSlider->setTooltip(configurationLabel);
    // The mouse rests on the slider's text box or buttons, which keep the
    // tooltip they had when they were made; give them the label too.
    for (auto* child : omVSlider->getChildren())
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(child))
            client->setTooltip(configurationLabel);
    interpSlider->setTooltip(juce::String::fromUTF8(
        skyhum::data::positionLabel(set, configuration, interpSlider->getValue()).c_str()));
}

CMBComponent::~CMBComponent()
{
    // Remote control goes first, so that no message can reach a slider
    // that is about to be deleted.
    oscServer = nullptr;
    cancelPendingUpdate();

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

    gl = nullptr;
    spectrumView = nullptr;

    audioTeardown();
    fftwTeardown();
}

void CMBComponent::addButton(std::unique_ptr<juce::TextButton>& member, const juce::String& name, const juce::String& text)
{
    member = std::make_unique<juce::TextButton>(name, juce::String());
    addAndMakeVisible(*member);
    member->setButtonText(text);
    member->addListener(this);
}

void CMBComponent::addLabel(std::unique_ptr<juce::Label>& member, const juce::String& text, float fontHeight,
                            juce::Colour textColour, const juce::String& name)
{
    member = std::make_unique<juce::Label>(name, text);
    addAndMakeVisible(*member);
    member->setFont(juce::Font(fontHeight, juce::Font::plain));
    member->setJustificationType(juce::Justification::centredLeft);
    member->setEditable(false, false, false);
    member->setColour(juce::Label::textColourId, textColour);
    member->setColour(juce::TextEditor::textColourId, juce::Colours::black);
    member->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
}

void CMBComponent::addSlider(std::unique_ptr<juce::Slider>& member, const juce::String& name, double minimum,
                             double maximum, double interval, juce::Slider::SliderStyle style,
                             juce::Slider::TextEntryBoxPosition textBox)
{
    member = std::make_unique<juce::Slider>(name);
    addAndMakeVisible(*member);
    member->setRange(minimum, maximum, interval);
    member->setSliderStyle(style);
    member->setTextBoxStyle(textBox, false, 80, 20);
    member->addListener(this);
}

void CMBComponent::paint(juce::Graphics& g)
{
    g.fillAll(panelColour);
}

void CMBComponent::resized()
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
}

// The name of the data set being played, as remote controllers are told.
std::string CMBComponent::dataSetName() const
{
    return skyhum::data::activeDataSet().name;
}

// Blends the loop to play from the two model sliders' current values.
void CMBComponent::blend()
{
    const auto x = static_cast<float>(interpSlider->getValue());
    const auto index = static_cast<int>(omVSlider->getValue());
    soundInterp(index, x);
    showModelLabels();
}

void CMBComponent::sliderValueChanged(juce::Slider* slider)
{
    if (slider == masterSlider.get())
    {
        masterVolume.store(static_cast<float>(masterSlider->getValue()), std::memory_order_relaxed);
    }
    else if (slider == interpSlider.get())
    {
        blend();
    }
    else if (slider == omVSlider.get())
    {
        blend();
    }
    else if (slider == bandSlider.get())
    {
        freq_HP = static_cast<int>(bandSlider->getMinValue());
        freq_LP = static_cast<int>(bandSlider->getMaxValue());
        modFFT();
        blend();
    }
    else if (slider == bwSlider.get())
    {
        bwRatio = bwSlider->getValue();
        modFFT();
        blend();
    }
    if (oscServer != nullptr)
        oscServer->stateChanged();
}

void CMBComponent::buttonClicked(juce::Button* button)
{
    if (button == playButton.get())
    {
        // A failed start is shown where the user looks; the next Play that
        // works restores the usual text.
        if (!startPlayback())
            statusLabel->setText(noAudioOutput, juce::sendNotification);
        else if (statusLabel->getText() == noAudioOutput)
            statusLabel->setText(readyText, juce::sendNotification);
    }
    else if (button == stopButton.get())
    {
        stopPlayback();
    }
    if (oscServer != nullptr)
        oscServer->stateChanged();
}

void CMBComponent::handleAsyncUpdate()
{
    if (oscServer != nullptr)
        oscServer->deliver();
}

juce::Slider* CMBComponent::sliderFor(skyhum::osc::Control control) const
{
    switch (control)
    {
    case skyhum::osc::Control::Master:
        return masterSlider.get();
    case skyhum::osc::Control::Config:
        return omVSlider.get();
    case skyhum::osc::Control::Position:
        return interpSlider.get();
    case skyhum::osc::Control::PeakWidth:
        return bwSlider.get();
    }
    return nullptr;
}

// A remote value moves its slider as a mouse drag does: limited to the range
// here, so that an infinity becomes the nearer end, snapped to the step by
// the slider, and the listeners told at once.
void CMBComponent::setValue(skyhum::osc::Control control, double value)
{
    auto& slider = *sliderFor(control);
    slider.setValue(juce::jlimit(slider.getMinimum(), slider.getMaximum(), value), juce::sendNotificationSync);
}

void CMBComponent::setBand(double low, double high)
{
    auto& slider = *bandSlider;
    const double lower = juce::jlimit(slider.getMinimum(), slider.getMaximum(), low);
    const double upper = juce::jlimit(slider.getMinimum(), slider.getMaximum(), high);
    slider.setMinAndMaxValues(lower, upper, juce::sendNotificationSync);
}

void CMBComponent::play()
{
    buttonClicked(playButton.get());
}

void CMBComponent::stop()
{
    buttonClicked(stopButton.get());
}

// What remote controllers read back: the five sliders, whether the sound
// plays, and the data set.
skyhum::osc::ShowState CMBComponent::state() const
{
    skyhum::osc::ShowState state;
    state.playing = stream != nullptr;
    state.master = static_cast<float>(masterSlider->getValue());
    state.config = static_cast<float>(omVSlider->getValue());
    state.position = static_cast<float>(interpSlider->getValue());
    state.peakWidth = static_cast<float>(bwSlider->getValue());
    state.bandLow = static_cast<float>(bandSlider->getMinValue());
    state.bandHigh = static_cast<float>(bandSlider->getMaxValue());
    state.dataSet = dataSetName();
    return state;
}
