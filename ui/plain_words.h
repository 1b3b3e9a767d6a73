// The words the window explains itself with: the controls' tooltips and
// the presentation view's texts, each with the value it reports. Plain C++,
// no toolkit, so the words can be checked without a display and reused by
// any picture that names the same things.
#pragma once

#include <string>

namespace skyhum::ui::words
{
// Tooltips of the panel's controls.
std::string masterTooltip(double volume);                      // "Master volume: 0.50"
// The factor that sounds is 1 (whole peaks) until the slider is first
// moved, although the slider shows 0.70 from the start; the tooltip says so.
std::string peakWidthTooltip(double shown, bool moved);
std::string bandTooltip(int low, int high);                   // "Band: multipoles 40 to 2999 sound (40–2999 Hz)"
constexpr const char* playTooltip = "Play: start the sound (Space)";
constexpr const char* stopTooltip = "Stop: stop the sound (Space)";
// The model sliders: the set's labels when it has them; otherwise the
// numbers the panel shows (variants 1..3) beside those OSC and the command
// line take (positions 0..2).
std::string configurationTooltip(int configuration, const std::string& label);
std::string positionTooltip(double position, const std::string& label);

// The presentation view.
std::string transport(bool playing);                          // "Playing" or "Stopped"
std::string masterVolume(float volume);                       // "Master volume 0.50"
constexpr const char* frequencyAxisName = "multipole l = pitch in Hz";
constexpr const char* heardAxisName = "strength of each pitch in the sound (largest = 1)";
// The set's picture: each model's spectrum on the scale of the set's largest value.
constexpr const char* setHeightName = "power of each multipole (largest in the set = 1)";
constexpr const char* bandShadingName = "sounding band";

// The universe view: under the matter the textbook box's knobs leave.
constexpr const char* matterWords = "matter's share, 1 − Ω_Λ − Ω_k";
} // namespace skyhum::ui::words
