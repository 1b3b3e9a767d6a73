// The presentation view: for a room and a projector, the whole screen in
// large plain text (the set, the model in words or, while one universe
// plays alone, its seven values on two lines with the one the arrows turn
// ringed, Playing or Stopped, the master volume) over the spectrum being
// heard, drawn with the shared geometry of every picture of it: the
// frequency axis named "multipole l =
// pitch in Hz", the height named, the sounding band shaded and the
// sounding peaks marked with their l. Every size follows the view's own;
// it lays itself out and draws what the program tells it, nothing more.
#pragma once

#include "presentation_display.h"
#include "spectrum_geometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class PresentationView : public juce::Component, public skyhum::ui::PresentationDisplay
{
public:
    PresentationView();
    ~PresentationView() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // PresentationDisplay
    void showPresentation(const skyhum::ui::Presentation& presentation) override;
    void showSpectrum(const double* spectrum) override;
    // The knob the arrows turn, ringed among the universe's values as the
    // universe view rings it.
    void showChosenKnob(std::size_t knob);

    // The spectrum's picture, for the presentation and for tests.
    class SpectrumPlot : public juce::Component
    {
    public:
        void paint(juce::Graphics& g) override;
        // Where a multipole (or frequency) lies across the plot's area, in pixels.
        float xOf(double multipole) const;
        // The rectangle the spectrum is drawn in, inside the axes' texts.
        juce::Rectangle<float> plotArea() const;

        skyhum::ui::ScaledSpectrum spectrum{};
        skyhum::ui::Presentation shown;
    };
    SpectrumPlot& plot() { return *spectrumPlot; }

private:
    // Makes `member` a plain label unless it already holds one of its own kind.
    void addText(std::unique_ptr<juce::Label>& member, const juce::String& name, juce::Colour colour);

    std::unique_ptr<juce::Label> setNameText;
    std::unique_ptr<juce::Label> modelText;
    // The universe's values, in the model's place: the first four, the rest;
    // or all of them, then what they leave (the textbook box's note).
    std::array<std::unique_ptr<juce::Label>, 2> universeLines;
    std::unique_ptr<juce::Label> transportText;
    std::unique_ptr<juce::Label> masterText;
    std::unique_ptr<SpectrumPlot> spectrumPlot;
    // The universe's values as last shown, and the one ringed.
    std::vector<std::string> shownValues_;
    std::size_t valuesOnFirstLine_ = 0;
    std::size_t chosenKnob_ = 0;
    void ringChosenKnob();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresentationView)
};
