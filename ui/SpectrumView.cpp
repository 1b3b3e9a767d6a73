#include "SpectrumView.h"

using namespace juce::gl;

SpectrumView::SpectrumView()
{
    context.setRenderer(this);
    // The view draws itself entirely; no component painting is composited
    // over it, which keeps the fixed-function pipeline untouched.
    context.setComponentPaintingEnabled(false);
    context.setContinuousRepainting(false);
    context.attachTo(*this);
    startTimer(200);
}

SpectrumView::~SpectrumView()
{
    stopTimer();
    context.detach();
}

void SpectrumView::showSpectrum(const double* spectrum)
{
    double largest = 0.0;
    for (int i = 0; i < skyhum::engine::binCount; i++)
        if (spectrum[i] > largest)
            largest = spectrum[i];

    // With no positive real part there is nothing to scale by (the silent
    // loop before the first synthesis): publish all zeros, which draws an
    // empty view.
    Spectrum scaled{};
    if (largest > 0.0)
        for (size_t i = 0; i < scaled.size(); i++)
            scaled[i] = spectrum[i] / largest;

    const std::lock_guard<std::mutex> lock(handOver);
    published = scaled;
}

void SpectrumView::newOpenGLContextCreated()
{
}

void SpectrumView::openGLContextClosing()
{
}

void SpectrumView::renderOpenGL()
{
    {
        const std::lock_guard<std::mutex> lock(handOver);
        playSpec = published;
    }

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(-1.0f, 0.0f, 0.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (size_t i = 0; i < playSpec.size(); i++)
    {
        const double v = playSpec[i];
        // A bin of exactly 0 emits no vertex: the line joins its neighbours.
        if (v != 0.0)
            glVertex3f(static_cast<float>(static_cast<double>(i) / 1499.5), static_cast<float>(2.0 * v - 1.0), 0.0f);
    }
    glEnd();
    glFlush();
}

void SpectrumView::timerCallback()
{
    context.triggerRepaint();
}
