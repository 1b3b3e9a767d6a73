// What the page plays, made by the desktop's own code: one ControlState
// moved as the panel and the universe view move it, the shipped sets
// started and caught up as the program does, and one universe's loop from
// its box's core::UniverseVoice as its knobs turn. Also the fresh renders behind
// window.skyhum.render, each made as skyhum-render makes its file.
//
// Called from the page's main thread only; the loops it returns are copied
// to the worklet, which never reads this.
#pragma once

#include "core/control_state.h"
#include "core/shipped_weights.h"
#include "core/universe_voice.h"
#include "engine/engine.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace skyhum::web
{
// The shipped sets the page plays, as the render's --data names them.
enum class PageSet
{
    Default,
    Sky,
};
constexpr std::size_t pageSetCount = 2;

class PageShow
{
public:
    PageShow();
    ~PageShow();

    // The set now heard (started the first time it is asked for); the
    // universe stops.
    void playSet(PageSet set);
    // The universe written as text (a point, as --universe takes it) now
    // heard, its knobs where the text puts them. Throws core::UniverseError.
    void playUniverse(const std::string& text);
    bool universePlays() const { return state_.universePoint.has_value(); }
    // Whether the universe heard is one of `box`.
    bool universePlays(core::UniverseBox box) const { return universePlays() && state_.universePoint->box == box; }

    core::Changes setValue(core::Control control, double value);
    core::Changes setBand(double low, double high);
    core::Changes setKnob(std::size_t knob, double value);
    const core::ControlState& state() const { return state_; }

    // The loop the controls ask for now (loopLength samples, before the
    // master), with its spectrum and its peaks (row 0 for a universe; the
    // blend's lower model for a set in peakModel()).
    const std::vector<double>& loop();
    const double* spectrum() const;
    const engine::PeakTable& peaks() const;
    int peakModel() const;

    // Fresh renders, as skyhum-render writes them (before its gain):
    // `--universe text` and `--data set --config --position`, each with the
    // band and peak width as given. Throw core::UniverseError for a text
    // that is no point of either box.
    std::vector<double> renderUniverse(const std::string& text, const engine::SynthesisSettings& settings);
    std::vector<double> renderSet(PageSet set, int configuration, double position,
                                  const engine::SynthesisSettings& settings);

private:
    core::UniverseVoice& voiceOf(core::UniverseBox box);

    core::ControlState state_;
    // The set's engine, started afresh whenever a set is chosen, as the
    // program's loader starts one; what the controls still owe it.
    std::unique_ptr<engine::Engine> engine_;
    core::Changes owed_;
    std::unique_ptr<engine::PlayedLoop> played_;
    // Each box's weights read, and its voice made, the first time one of
    // its universes is asked for.
    core::ShippedWeights weights_;
    std::array<std::unique_ptr<core::UniverseVoice>, 2> voices_;
    std::vector<double> loop_;
};
} // namespace skyhum::web
