// Skyhum without a window: the program's sound, remote control and start-up
// options, driven by a loop of its own instead of the toolkit's, so that it
// needs no display. For installations started as a service, before or
// without a desktop.
#pragma once

#include "program.h"

#include "data/data_set.h"

#include <optional>

namespace skyhum::app
{
// Runs until SIGTERM, SIGINT or SIGHUP, then takes the program down as the
// window's closing does; returns the exit status (0). Call from main()
// before any other thread starts: the signals are blocked for every thread
// and read here.
int runHeadless(const ProgramOptions& options, std::optional<data::DataSet> userSet);
} // namespace skyhum::app
