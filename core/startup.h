// The one start-up sequence of an engine: a data set read with data/, its
// spectra given their phases, the peak analysis, the first blend and the
// first synthesis pass, in the order the program has always run them, so
// that every caller (the program, skyhum-render, the benchmark, the tests)
// draws the same phases and plays the same loops.
#pragma once

#include "data/data_set.h"
#include "engine/engine.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace skyhum::core
{
// The set a launch plays: the one `--data` names when given (a folder, or a
// shipped set by name: see data::dataSetFolder), read and checked whole
// (throws data::DataSetError); otherwise the shipped default set, read
// leniently from where it lies (a missing file is said on stderr and its
// model is silent).
data::DataSet readSetToPlay(const std::filesystem::path& userFolder);

// The values of the set's fifteen spectra, as the engine takes them. A
// measured spectrum's negative values (noise where the sky is faint) are
// silent: the sky's power is never negative, and their magnitude would
// sound as if it were there.
engine::Spectra spectraOf(const data::DataSet& set);

// Which of the set's models are measured, for the peak analysis.
engine::MeasuredModels measuredModelsOf(const data::DataSet& set);

// The synthesis pass whose loops a started set plays: startEngine's own
// pass, then the one its caller makes with the controls' band and peak
// width (the program at launch, skyhum-render, the set loader), which draws
// fresh phases whatever the settings.
constexpr int passPlayedOnceStarted = 2;

// The peak table as the program prints it for `set`: every model's rows, or
// for one universe, whose fifteen models are one spectrum, its rows once
// under "universe: NAME".
std::string peakTableText(const data::DataSet& set, const engine::PeakTable& peaks);

// The start-up work on a new engine: the spectra with their phases, the
// peak analysis (measured models on a smoothed copy; its table, as
// peakTableText writes it, printed on `peakTableOut` unless that is null),
// a blend into `played` (silent: no loop exists yet) and the first
// synthesis pass with the start-up settings.
engine::Engine startEngine(const data::DataSet& set, engine::PlayedLoop& played, std::FILE* peakTableOut);

} // namespace skyhum::core
