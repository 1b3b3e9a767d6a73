// The spectrum view: the spectrum of the loop being played, drawn with
// OpenGL as one white line over bins 0..2998 on black, five times a second.
#pragma once

#include "spectrum_geometry.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <mutex>

class HeardSpectrumView : public juce::Component,
                     private juce::OpenGLRenderer,
                     private juce::Timer
{
public:
    HeardSpectrumView();
    ~HeardSpectrumView() override;

    // Takes the real parts of bins 0..2998 of a half-complex spectrum,
    // scaled so that the largest is 1. Called on the GUI thread.
    void showSpectrum(const double* spectrum);

private:
    using Spectrum = skyhum::ui::ScaledSpectrum;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void timerCallback() override;

    juce::OpenGLContext context;

    // The renderer runs on its own thread: showSpectrum publishes a whole new
    // set under the lock, and each drawing copies one whole set out of it.
    std::mutex handOver;
    Spectrum published{};
    Spectrum drawn{}; // what the render thread draws

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HeardSpectrumView)
};
