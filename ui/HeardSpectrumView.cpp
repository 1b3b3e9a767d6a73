/*
 * Draws the latest spectrum as a white line on black with OpenGL. showSpectrum() publishes scaled
 * values under a lock, renderOpenGL() takes them over under the same lock, and a timer asks for a
 * repaint every 200 ms.
 */
#include "HeardSpectrumView.h"

using namespace juce::gl;

HeardSpectrumView::HeardSpectrumView()
{
    context.setRenderer(this);
    // The view draws itself entirely; no component painting is composited
    // over it, which keeps the fixed-function pipeline untouched.
    context.setComponentPaintingEnabled(false);
    context.setContinuousRepainting(false);
    context.attachTo(*this);
    startTimer(200);
}

HeardSpectrumView::~HeardSpectrumView()
{
    stopTimer();
    // Ends rendering while the members that renderOpenGL() uses still exist.
    context.detach();
}

void HeardSpectrumView::showSpectrum(const double* spectrum)
{
    const auto scaled = skyhum::ui::scaledSpectrum(spectrum);
    // Scaling is already done, so the lock is held only for the assignment.
    const std::lock_guard<std::mutex> lock(handOver);
    published = scaled;
}

void HeardSpectrumView::newOpenGLContextCreated()
{
}

void HeardSpectrumView::openGLContextClosing()
{
}

void HeardSpectrumView::renderOpenGL()
{
    {
        const std::lock_guard<std::mutex> lock(handOver);
        drawn = published;
    }

    const auto line = skyhum::ui::spectrumLine(drawn);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    // Moves x by -1: a point at 0 lands on the left edge, one at 2 on the right.
    glTranslatef(-1.0f, 0.0f, 0.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (const auto& point : line)
        glVertex3f(point.x, point.y, 0.0f);
    glEnd();
    glFlush();
}

void HeardSpectrumView::timerCallback()
{
    context.triggerRepaint();
}
