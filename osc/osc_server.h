// Remote control: an OSC server on UDP port 7770 whose two methods move the
// interpolation slider ("omegaB_DM") and the configuration slider
// ("omegaVac"), with the same effect as moving them by hand, and whose
// /skyhum/... methods drive and report every control (show_control.h).
// The port and the address it listens on come from the launch options.
#pragma once

#include <lo/lo.h>

namespace juce
{
class Slider;
}

namespace skyhum::osc
{
struct ShowSurface;
}

// The sliders the messages move. Set before the server starts; cleared by
// the panel before it deletes them.
extern juce::Slider* OscOmV_p;
extern juce::Slider* OscInterpSlider_p;

// The controls the /skyhum/... methods drive. Set before osc_init.
void osc_set_surface(const skyhum::osc::ShowSurface& surface);
// Starts the server thread. When the port cannot be opened the program runs
// on without remote control and says so on stderr.
void osc_init();
// GUI thread: a control changed (by hand, by OSC or by the program), so
// subscribed controllers get the new state.
void osc_state_changed();
// Stops and frees the server, then drops every hand-over not yet delivered.
// Call on the GUI thread before the sliders go.
void osc_shutdown();

void osc_error(int num, const char* msg, const char* where);
int osc_interp_handler(const char* path, const char* types, lo_arg** argv, int argc, lo_message msg, void* user_data);
int osc_file_handler(const char* path, const char* types, lo_arg** argv, int argc, lo_message msg, void* user_data);
