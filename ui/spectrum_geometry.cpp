/*
 * Turns a half-complex spectrum into a drawable line in two steps: scaledSpectrum divides by the
 * largest real part, then spectrumLine maps the result to view coordinates.
 */
#include "spectrum_geometry.h"

#include <cstddef>

namespace skyhum::ui
{
ScaledSpectrum scaledSpectrum(const double* halfComplex)
{
    double largest = 0.0;
    for (int i = 0; i < engine::binCount; i++)
        if (halfComplex[i] > largest)
            largest = halfComplex[i];

    ScaledSpectrum scaled{};
    // Without this test a silent loop would divide by zero.
    if (largest > 0.0)
        for (std::size_t i = 0; i < scaled.size(); i++)
            scaled[i] = halfComplex[i] / largest;
    return scaled;
}

std::vector<LinePoint> spectrumLine(const ScaledSpectrum& spectrum)
{
    // Bin k at k / 1499.5 from the left edge.
    constexpr double halfWidthInBins = engine::binCount / 2.0;
    std::vector<LinePoint> line;
    line.reserve(spectrum.size());
    for (std::size_t i = 0; i < spectrum.size(); i++)
    {
        const double v = spectrum[i];
        // A value of 0.25 lands at y = -0.5; a negative one falls below the view's bottom edge.
        if (v != 0.0)
            line.push_back({static_cast<float>(static_cast<double>(i) / halfWidthInBins),
                            static_cast<float>(2.0 * v - 1.0)});
    }
    return line;
}
} // namespace skyhum::ui
