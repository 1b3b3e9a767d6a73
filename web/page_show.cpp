// The page's show: the shipped sets read from the files built into the page,
// started and caught up by core/, and one universe made by its box's voice.
#include "page_show.h"

#include "core/engine_catch_up.h"
#include "core/startup.h"
#include "core/universe_description.h"
#include "data/data_set.h"

#include <algorithm>

namespace skyhum::web
{
namespace
{
// Where the page's build puts the shipped files in its own file system, as
// they lie beside the desktop's executables.
const char* const defaultSetFolder = "/CMB_Data";
const char* const skySetFolder = "/sky";
// Both boxes' weights lie under /emulator, where core::ShippedWeights looks
// first: with no executable to stand beside, its folder is the current one,
// which is the root of the module's file system.

// The set as skyhum-render reads it: the default set leniently, as the
// program reads it when no --data is given; the sky strictly, as --data
// sky reads it.
data::DataSet readSet(PageSet set)
{
    if (set == PageSet::Sky)
        return data::loadDataSet(skySetFolder);
    return data::readDefaultDataSet(defaultSetFolder);
}

core::UniversePoint pointOf(const std::string& text)
{
    const core::UniverseDescription description = core::parseUniverse(text);
    if (!description.isPoint())
        throw core::UniverseError("the page plays one universe: a point, without x= or y=");
    return description.point;
}

void copyLoop(const engine::PlayedLoop& played, std::vector<double>& loop)
{
    loop.resize(played.samples.size());
    std::transform(played.samples.begin(), played.samples.end(), loop.begin(),
                   [](const std::atomic<double>& sample) { return sample.load(std::memory_order_relaxed); });
}

std::size_t boxIndex(core::UniverseBox box)
{
    return static_cast<std::size_t>(box);
}

core::Changes& operator|=(core::Changes& owed, const core::Changes& more)
{
    owed.master |= more.master;
    owed.crossfade |= more.crossfade;
    owed.model |= more.model;
    owed.synthesis |= more.synthesis;
    owed.universe |= more.universe;
    return owed;
}
} // namespace

PageShow::PageShow() : played_(std::make_unique<engine::PlayedLoop>())
{
    playSet(PageSet::Default);
}

PageShow::~PageShow() = default;

void PageShow::playSet(PageSet set)
{
    state_.universePoint.reset();
    engine_ = std::make_unique<engine::Engine>(core::startEngine(readSet(set), *played_, nullptr));
    core::applyControls(*engine_, state_, *played_);
    owed_ = {};
    copyLoop(*played_, loop_);
}

void PageShow::playUniverse(const std::string& text)
{
    state_.universePoint = pointOf(text);
    owed_ = {};
    owed_.universe = true;
}

core::Changes PageShow::setValue(core::Control control, double value)
{
    const core::Changes changes = core::setValue(state_, control, value);
    owed_ |= changes;
    // A universe on its own hears the band and the peak width as a new loop.
    owed_.universe |= universePlays() && changes.synthesis;
    return changes;
}

core::Changes PageShow::setBand(double low, double high)
{
    const core::Changes changes = core::setBand(state_, low, high);
    owed_ |= changes;
    owed_.universe |= universePlays() && changes.synthesis;
    return changes;
}

core::Changes PageShow::setKnob(std::size_t knob, double value)
{
    const core::Changes changes = core::setKnob(state_, knob, value);
    owed_ |= changes;
    return changes;
}

const std::vector<double>& PageShow::loop()
{
    if (universePlays())
    {
        if (owed_.universe)
        {
            voiceOf(state_.universePoint->box).makeLoop(*state_.universePoint, state_.synthesis, *played_);
            copyLoop(*played_, loop_);
        }
        owed_ = {};
        return loop_;
    }
    if (owed_.model || owed_.synthesis)
    {
        core::catchUp(*engine_, state_, owed_, *played_);
        copyLoop(*played_, loop_);
    }
    owed_ = {};
    return loop_;
}

const double* PageShow::spectrum() const
{
    return universePlays() ? voices_[boxIndex(state_.universePoint->box)]->spectrum() : engine_->blendSpectrum();
}

const engine::PeakTable& PageShow::peaks() const
{
    return universePlays() ? voices_[boxIndex(state_.universePoint->box)]->peaks() : engine_->peaks();
}

int PageShow::peakModel() const
{
    if (universePlays())
        return 0;
    // The blend's lower variant, as the panel marks it.
    const int variant = std::min(static_cast<int>(state_.position), engine::variantCount - 1);
    return (state_.configuration - 1) * engine::variantCount + variant;
}

std::vector<double> PageShow::renderUniverse(const std::string& text, const engine::SynthesisSettings& settings)
{
    const core::UniversePoint point = pointOf(text);
    std::vector<double> loop;
    voiceOf(point.box).makeLoop(point, settings, loop);
    return loop;
}

std::vector<double> PageShow::renderSet(PageSet set, int configuration, double position,
                                        const engine::SynthesisSettings& settings)
{
    // skyhum-render's engine: the start-up, then its controls, on a fresh
    // engine, so that its phases are the first Play's.
    engine::PlayedLoop played;
    engine::Engine engine = core::startEngine(readSet(set), played, nullptr);
    core::ControlState controls;
    controls.configuration = configuration;
    controls.position = static_cast<float>(core::snapped(core::rowOf(core::Control::Position), position));
    controls.synthesis = settings;
    core::applyControls(engine, controls, played);
    std::vector<double> loop;
    copyLoop(played, loop);
    return loop;
}

core::UniverseVoice& PageShow::voiceOf(core::UniverseBox box)
{
    std::unique_ptr<core::UniverseVoice>& voice = voices_[boxIndex(box)];
    if (!voice)
        voice = core::voiceOf(box, weights_);
    return *voice;
}
} // namespace skyhum::web
