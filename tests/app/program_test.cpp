// The program without its window: Program builds the audio output, the
// remote control and the engine, and everything the panel forwards or the
// remote control sends reaches the engine and the audio callback's state in
// the order it was sent. The panel is a stand-in that limits and snaps
// values as the real sliders do and forwards them the same way. Built with
// the sanitizers, this also shows the threads involved (the OSC server's,
// the publisher's, the engine's workers) touch nothing unguarded.
#include "app/program.h"
#include "core/startup.h"
#include "../osc/state_receiver.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// PortAudio's ALSA host loads the sound servers' client libraries as
// plugins at run time; their constructors allocate memory they never free,
// and they are unloaded before the leak check, which then cannot name them.
// The slow unwinder reaches past them to the loader, by which they are
// recognised; nothing of Skyhum's is loaded that way. (Both are read only by
// the sanitizers.)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:dl_open_worker\n";
}
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
// Where a PulseAudio server runs, ALSA's pulse plugin starts the client
// library's own thread; that library is not built for ThreadSanitizer, which
// then mistakes its mutexes, set up before the thread, for races.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libpulse\n";
}

namespace
{
using skyhum::osc::Control;

// The sliders of the panel, as values with their ranges and steps.
class StandInPanel : public skyhum::ui::PanelDisplay
{
public:
    void setListener(skyhum::ui::PanelListener* listener) { listener_ = listener; }

    // What the message loop does first: the start values' notifications.
    void deliverStartValues()
    {
        listener_->masterMoved(static_cast<float>(master_));
        listener_->synthesisMoved(static_cast<int>(bandLow_), static_cast<int>(bandHigh_), peakWidthFactor_);
        listener_->modelMoved(static_cast<int>(config_), static_cast<float>(position_));
        listener_->controlsChanged();
    }

    void showLoading() override { status_ = "loading"; }
    void showReady() override { status_ = "ready"; }
    void showWarning(const std::string& warning) override { status_ = "warning: " + warning; }
    void showNoAudioOutput() override { status_ = "no audio output"; }
    void showSpectrum(const double*) override { spectraShown_++; }
    void showModelLabels(const std::string&, const std::string&) override {}
    void setStartValues() override
    {
        master_ = 0.5;
        bandLow_ = 40;
        bandHigh_ = 2999; // the slider's top: 3000 is beyond its range
        peakWidth_ = 0.7;
    }

    void setValue(Control control, double value) override
    {
        switch (control)
        {
        case Control::Master:
            master_ = snapped(value, 0.0, 1.0, 0.01);
            listener_->masterMoved(static_cast<float>(master_));
            break;
        case Control::Config:
            config_ = snapped(value, 1.0, 5.0, 1.0);
            listener_->modelMoved(static_cast<int>(config_), static_cast<float>(position_));
            break;
        case Control::Position:
            position_ = snapped(value, 0.0, 2.0, 0.001);
            listener_->modelMoved(static_cast<int>(config_), static_cast<float>(position_));
            break;
        case Control::PeakWidth:
            peakWidth_ = snapped(value, 0.01, 1.0, 0.0001);
            peakWidthFactor_ = peakWidth_;
            listener_->synthesisMoved(static_cast<int>(bandLow_), static_cast<int>(bandHigh_), peakWidthFactor_);
            listener_->modelMoved(static_cast<int>(config_), static_cast<float>(position_));
            break;
        }
        listener_->controlsChanged();
    }
    void setBand(double low, double high) override
    {
        bandLow_ = snapped(low, 40.0, 2999.0, 1.0);
        bandHigh_ = snapped(high, 40.0, 2999.0, 1.0);
        listener_->synthesisMoved(static_cast<int>(bandLow_), static_cast<int>(bandHigh_), peakWidthFactor_);
        listener_->modelMoved(static_cast<int>(config_), static_cast<float>(position_));
        listener_->controlsChanged();
    }
    void play() override { listener_->playPressed(); }
    void stop() override { listener_->stopPressed(); }
    skyhum::osc::ShowState state() const override
    {
        skyhum::osc::ShowState s;
        s.playing = listener_->playing();
        s.master = static_cast<float>(master_);
        s.config = static_cast<float>(config_);
        s.position = static_cast<float>(position_);
        s.peakWidth = static_cast<float>(peakWidth_);
        s.bandLow = static_cast<float>(bandLow_);
        s.bandHigh = static_cast<float>(bandHigh_);
        s.dataSet = listener_->dataSetName();
        return s;
    }

    const std::string& status() const { return status_; }
    int spectraShown() const { return spectraShown_; }

private:
    static double snapped(double value, double low, double high, double step)
    {
        const double limited = std::min(std::max(value, low), high);
        return std::min(low + step * std::round((limited - low) / step), high);
    }

    skyhum::ui::PanelListener* listener_ = nullptr;
    std::string status_;
    int spectraShown_ = 0;
    double master_ = 0.0, config_ = 1.0, position_ = 0.0, peakWidth_ = 0.0, bandLow_ = 40.0, bandHigh_ = 2999.0;
    double peakWidthFactor_ = 1.0;
};

// Captures what is written to standard output (descriptor 1) meanwhile.
class StdoutCapture
{
public:
    StdoutCapture() : file_(std::tmpfile())
    {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        dup2(fileno(file_), STDOUT_FILENO);
    }
    ~StdoutCapture()
    {
        text();
        std::fclose(file_);
    }
    std::string text()
    {
        if (saved_ >= 0)
        {
            std::fflush(stdout);
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
            saved_ = -1;
        }
        std::string out;
        std::rewind(file_);
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            out.append(buffer, n);
        return out;
    }

private:
    FILE* file_;
    int saved_ = -1;
};

// How many samples of two played loops differ.
int samplesApart(const skyhum::engine::PlayedLoop& a, const skyhum::engine::PlayedLoop& b)
{
    int different = 0;
    for (int t = 0; t < skyhum::engine::loopLength; t++)
        different += a.samples[t].load() != b.samples[t].load();
    return different;
}

class ProgramTest : public ::testing::Test
{
protected:
    void start(skyhum::app::ProgramOptions options = {}, std::optional<skyhum::data::DataSet> userSet = std::nullopt)
    {
        options.oscPort = 0; // a free port: tests may run side by side
        options.oscListen = "127.0.0.1";
        program_ = std::make_unique<skyhum::app::Program>(panel_, options, std::move(userSet), [this] { woken_ = true; });
        panel_.setListener(program_.get());
    }

    // The GUI thread's part: deliver whenever the server wakes it, until
    // `count` replies have come back.
    bool deliverUntilReplies(StateReceiver& receiver, std::size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (receiver.replies().size() < count && std::chrono::steady_clock::now() < deadline)
        {
            if (woken_.exchange(false))
                program_->deliverRemoteControl();
            receiver.receive(receiver.replies().size() + 1, std::chrono::milliseconds(5));
        }
        return receiver.replies().size() >= count;
    }

    StandInPanel panel_;
    std::atomic<bool> woken_{false};
    std::unique_ptr<skyhum::app::Program> program_;
};

TEST_F(ProgramTest, StartsTheAudioOutputThenTheEngineAndPrintsTheirLinesInThatOrder)
{
    StdoutCapture out;
    start();
    const std::string printed = out.text();

    skyhum::engine::PlayedLoop loop;
    const auto engine = skyhum::core::startEngine(skyhum::core::readSetToPlay({}), loop, nullptr);
    EXPECT_EQ(printed, "Outputting on 2 channels\n" + skyhum::engine::peakTableText(engine.peaks()));
    EXPECT_EQ(panel_.status(), "ready");
    EXPECT_FALSE(program_->dataSetName().empty());
}

// A show's log: the channel line, and no peak table.
TEST_F(ProgramTest, QuietLeavesThePeakTableOffStandardOutput)
{
    StdoutCapture out;
    skyhum::app::ProgramOptions options;
    options.quiet = true;
    start(options);
    EXPECT_EQ(out.text(), "Outputting on 2 channels\n");
    EXPECT_EQ(panel_.status(), "ready");
}

// What the presentation view is told, kept for the test.
class PresentationRecord : public skyhum::ui::PresentationDisplay
{
public:
    void showPresentation(const skyhum::ui::Presentation& p) override { last = p; }
    void showSpectrum(const double*) override { spectra++; }
    skyhum::ui::Presentation last;
    int spectra = 0;
};

// A launch's values go through the panel after the start values, in the
// order a cue sets them, so the engine makes the passes and the blend those
// moves make; the presentation view hears of the state in words.
TEST_F(ProgramTest, StartSettingsMoveThePanelAfterItsStartValuesAndThePresentationFollows)
{
    skyhum::app::ProgramOptions options;
    options.start.configuration = 4;
    options.start.position = 1.0;
    options.start.master = 0.8;
    options.start.band = std::make_pair(100, 1000);
    options.start.peakWidth = 0.3;
    start(options);
    PresentationRecord presentation;
    program_->setPresentation(&presentation);
    EXPECT_EQ(presentation.spectra, 1) << "told the spectrum at once";
    EXPECT_EQ(presentation.last.model, "Ω_Λ = 0.0 · Ω_b/Ω_m = 0.08") << "configuration 1, variant 1 before the start";
    panel_.deliverStartValues();
    program_->applyStartSettings();

    const auto state = panel_.state();
    EXPECT_EQ(state.config, 4.0f);
    EXPECT_EQ(state.position, 1.0f);
    EXPECT_EQ(state.master, 0.8f);
    EXPECT_EQ(state.bandLow, 100.0f);
    EXPECT_EQ(state.bandHigh, 1000.0f);
    EXPECT_EQ(state.peakWidth, 0.3f);

    // The same moves on an engine of this test's own: the band's pass (with
    // whole peaks, the slider not yet moved), then the peak width's.
    skyhum::engine::PlayedLoop expected;
    auto engine = skyhum::core::startEngine(skyhum::core::readSetToPlay({}), expected, nullptr);
    skyhum::core::applyControls(engine, skyhum::core::Controls{}, expected);
    engine.synthesise({100, 1000, 1.0});
    engine.synthesise({100, 1000, 0.3});
    engine.blend(4, 1.0f, expected);
    EXPECT_EQ(program_->playback().gain.load(), 0.8f);
    EXPECT_EQ(samplesApart(program_->playback().loop, expected), 0)
        << "of " << skyhum::engine::loopLength << " samples";

    const auto& shown = presentation.last;
    EXPECT_EQ(shown.model, "Ω_Λ = 0.7 · Ω_b/Ω_m = 0.16 · closest to our universe");
    EXPECT_EQ(shown.setName, program_->dataSetName());
    EXPECT_EQ(shown.master, 0.8f);
    EXPECT_EQ(shown.bandLow, 100);
    EXPECT_EQ(shown.bandHigh, 1000);
    // conf4_med's peaks inside the band, every one of them: the first
    // acoustic peak near l = 220 among them.
    std::vector<int> inBand;
    const auto& table = engine.peaks();
    for (std::size_t slot = 0; slot < table.peak[10].size() && table.peak[10][slot] != 0; slot++)
        if (table.peak[10][slot] >= 100 && table.peak[10][slot] <= 1000 && table.width[10][slot] > 0)
            inBand.push_back(table.peak[10][slot]);
    EXPECT_EQ(shown.soundingPeaks, inBand);
    ASSERT_FALSE(inBand.empty());
    EXPECT_NEAR(inBand.front(), 220, 20);

    program_->setPresentation(nullptr);
    program_->masterMoved(0.1f);
    program_->controlsChanged();
    EXPECT_EQ(presentation.last.master, 0.8f) << "nothing reaches a view that went";
}

// A set played in spite of a model far louder than the others (here as if
// one were declared in K² but written in μK²) says so where the user looks.
TEST_F(ProgramTest, ShowsWhatMayBeWrongWithTheSetInTheStatusArea)
{
    skyhum::data::DataSet set = skyhum::core::readSetToPlay({});
    set.isDefault = false;
    for (double& value : set.files[5].values)
        value *= 1e12;
    set.warnings = skyhum::data::loudnessWarnings(set);
    ASSERT_EQ(set.warnings.size(), 1u);
    StdoutCapture out;
    start({}, std::move(set));
    EXPECT_EQ(panel_.status(), "warning: " + program_->dataSet().warnings.front());
    EXPECT_EQ(panel_.status().rfind("warning: conf2_max is ", 0), 0u) << panel_.status();

    program_.reset();
    start();
    EXPECT_EQ(panel_.status(), "ready") << "the shipped set has nothing to warn of";
}

// Original methods, their slash forms and /skyhum/... from one socket, with
// a state request in between: each value acts in turn, the request answers
// with what came before it, and the sound is the engine's for the values
// the last message left.
TEST_F(ProgramTest, RemoteControlActsInTheOrderSentAndTheSoundFollows)
{
    start();
    panel_.deliverStartValues();
    ASSERT_GT(program_->remoteControlPort(), 0);

    StateReceiver receiver;
    const lo_address program = lo_address_new("127.0.0.1", std::to_string(program_->remoteControlPort()).c_str());
    lo_send(program, "/skyhum/config", "f", 4.0f);
    lo_send(program, "omegaVac", "fsf", 2.0f, "x", 0.0f);
    lo_send(program, "/skyhum/state", "i", receiver.port());
    lo_send(program, "/skyhum/config", "f", 5.0f);
    lo_send(program, "/omegaVac", "f", 3.9f); // truncated to 3
    lo_send(program, "/skyhum/master", "f", 0.8f);
    lo_send(program, "omegaB_DM", "fsf", 1.5f, "x", 0.0f);
    lo_send(program, "/skyhum/peakwidth", "f", 0.3f);
    lo_send(program, "/skyhum/state", "i", receiver.port());
    lo_address_free(program);

    ASSERT_TRUE(deliverUntilReplies(receiver, 2));
    const auto& first = receiver.replies()[0].state;
    EXPECT_EQ(first.config, 2.0f);
    EXPECT_EQ(first.master, 0.5f);
    const auto& second = receiver.replies()[1].state;
    EXPECT_EQ(second.config, 3.0f);
    EXPECT_EQ(second.master, 0.8f);
    EXPECT_EQ(second.position, 1.5f);
    EXPECT_EQ(second.peakWidth, 0.3f);
    EXPECT_FALSE(second.playing);

    // The same values applied to an engine of this test's own.
    skyhum::engine::PlayedLoop expected;
    auto engine = skyhum::core::startEngine(skyhum::core::readSetToPlay({}), expected, nullptr);
    skyhum::core::applyControls(engine, skyhum::core::Controls{}, expected);
    engine.synthesise({40, 2999, 0.3});
    engine.blend(3, 1.5f, expected);

    EXPECT_EQ(program_->playback().gain.load(), 0.8f);
    EXPECT_EQ(samplesApart(program_->playback().loop, expected), 0)
        << "of " << skyhum::engine::loopLength << " samples";
}
} // namespace
