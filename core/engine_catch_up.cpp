// The engine's work for the controls, in the order a slider's move did it.
#include "engine_catch_up.h"

namespace skyhum::core
{
void catchUp(engine::Engine& engine, const ControlState& state, Changes& owed, engine::PlayedLoop& played)
{
    if (owed.synthesis)
        engine.synthesise(state.synthesis);
    owed.synthesis = false;
    if (owed.model)
        engine.blend(state.configuration, static_cast<float>(state.position), played);
    owed.model = false;
}

void applyControls(engine::Engine& engine, const ControlState& state, engine::PlayedLoop& played)
{
    Changes all;
    all.synthesis = all.model = true;
    catchUp(engine, state, all, played);
}
} // namespace skyhum::core
