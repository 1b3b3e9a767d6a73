// The emulator's spectrum laid out on the engine's bins, as every universe
// is heard. It needs neither files nor sockets, only the emulator and the
// engine's sizes, so that whatever builds the one-universe voice builds it.
#pragma once

#include "emulator/emulator.h"
#include "emulator/textbook_emulator.h"

#include <vector>

namespace skyhum::core
{
// The emulated spectrum of `parameters` on the engine's bins (bin k is
// multipole l = k; l = 0 and 1 silent, l above the last bin left out), in
// μK².
std::vector<double> emulatedBins(emulator::Emulator& emulator, const emulator::Parameters& parameters);
// The same for a universe of the textbook box.
std::vector<double> emulatedBins(emulator::TextbookEmulator& emulator, const emulator::TextbookParameters& parameters);
} // namespace skyhum::core
