// What the engine is asked for from where the controls stand: the pass and
// the blend a change still owes, and all of it for a new engine. Kept apart
// from the controls' state so that only the code that drives an engine
// compiles against it.
#pragma once

#include "control_state.h"

#include "engine/engine.h"

namespace skyhum::core
{
// The engine's work that `owed` says the controls still ask for: a
// synthesis pass with their band and peak width, then their blend into
// `played`, in that order. Clears what it did from `owed`.
void catchUp(engine::Engine& engine, const ControlState& state, Changes& owed, engine::PlayedLoop& played);

// All of it: after startEngine, this is what the program plays once its
// controls stand there.
void applyControls(engine::Engine& engine, const ControlState& state, engine::PlayedLoop& played);
} // namespace skyhum::core
