// A data set that no file holds: the fifteen spectra of a universe
// description, computed by the emulator. Once made it is a data set like
// any other (values in μK² on the engine's bins, labels per configuration
// and variant), so that it plays, renders, lists and draws exactly as a
// folder holding the same numbers would.
#pragma once

#include "universe_description.h"

#include "data/data_set.h"
#include "emulator/emulator.h"
#include "emulator/textbook_weights.h"
#include "emulator/weights.h"

#include <string>
#include <string_view>
#include <vector>

namespace skyhum::core
{
// The raw loop sample that plays at full scale for a universe heard on its
// own. A loop's samples are in proportion to D_l, so one fixed divisor puts
// every universe on the same loudness scale; this one is the loudest sample
// of any universe in the box (found over its corners, where the spectra are
// largest, with every bin of the widest band sounding), with 10 % to spare,
// so that none clips.
constexpr double universeFullScale = 1.04e6;

// The emulator's weights as shipped: beside the executable, else in
// ../share/skyhum/ from it. Throws emulator::WeightsError naming where it
// looked.
emulator::Weights shippedWeights();

// The textbook box's emulator weights, found the same way.
emulator::TextbookWeights shippedTextbookWeights();

// The emulated spectrum of `parameters` on the engine's bins (bin k is
// multipole l = k; l = 0 and 1 silent, l above the last bin left out), in μK².
std::vector<double> spectrumBins(emulator::Emulator& emulator, const emulator::Parameters& parameters);

// The description as a set's name: its fields, one space apart; the default
// universe's name when it gives none.
std::string universeName(std::string_view text);

// The set of `description`, named `name`. A point is fifteen copies of one
// universe, played on the fixed full scale.
data::DataSet computedSet(const UniverseDescription& description, const std::string& name,
                          emulator::Emulator& emulator);
// The same from the text as written: read (throws UniverseError with its
// one line) and named by universeName.
data::DataSet computedSet(std::string_view text, emulator::Emulator& emulator);
} // namespace skyhum::core
