// The program without its window: Program builds the audio output, the
// remote control and the engine, and every value, whoever sends it, reaches
// the controls' state, the engine and the audio callback's state in the
// order it was sent. The panel is a stand-in that only records what it is
// told to show, as the real one only shows. Built with
// the sanitizers, this also shows the threads involved (the OSC server's,
// the publisher's, the engine's workers) touch nothing unguarded.
#include "app/program.h"
#include "core/engine_catch_up.h"
#include "core/computed_set.h"
#include "core/shipped_weights.h"
#include "core/startup.h"
#include "core/universe_description.h"
#include "core/universe_voice.h"
#include "data/printable_text.h"
#include "data/set_warnings.h"
#include "../osc/state_receiver.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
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
using skyhum::core::Control;

// The panel as the program sees it: what it is told to show.
class StandInPanel : public skyhum::ui::PanelDisplay
{
public:
    void showLoading() override { status_ = "loading"; }
    void showReady() override { status_ = "ready"; }
    void showWarning(const std::string& warning) override { status_ = "warning: " + warning; }
    void showNoAudioOutput() override { status_ = "no audio output"; }
    void showRefused(const std::string& message) override { status_ = "refused: " + message; }
    void showSpectrum(const double*) override { spectraShown_++; }
    void showModelLabels(const std::string&, const std::string&) override {}
    void showControls(const skyhum::core::ControlState& state) override { shown_ = state; }
    void showPlayStarted(bool started) override
    {
        if (!started)
            status_ = "no audio output";
        else if (status_ == "no audio output")
            status_ = "ready";
    }

    const std::string& status() const { return status_; }
    int spectraShown() const { return spectraShown_; }
    // Where the sliders were last told to stand.
    const skyhum::core::ControlState& shown() const { return shown_; }

private:
    std::string status_;
    int spectraShown_ = 0;
    skyhum::core::ControlState shown_;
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

std::unique_ptr<skyhum::engine::PlayedLoop> copyOf(const skyhum::engine::PlayedLoop& loop)
{
    auto copy = std::make_unique<skyhum::engine::PlayedLoop>();
    for (int t = 0; t < skyhum::engine::loopLength; t++)
        copy->samples[t].store(loop.samples[t].load());
    return copy;
}

class ProgramTest : public ::testing::Test
{
protected:
    void start(skyhum::app::ProgramOptions options = {}, std::optional<skyhum::data::DataSet> userSet = std::nullopt)
    {
        options.oscPort = 0; // a free port: tests may run side by side
        options.oscListen = "127.0.0.1";
        program_ = std::make_unique<skyhum::app::Program>(
            panel_, options, std::move(userSet), [this] { woken_ = true; }, [this] { switchWoken_ = true; });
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

    // The GUI thread's part of a switch: delivers the loader's result (and
    // any remote control messages) until the switch ends, one way or the
    // other, as the window does when woken.
    skyhum::app::SwitchProgress finishSwitch()
    {
        using skyhum::app::SwitchProgress;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (woken_.exchange(false))
                program_->deliverRemoteControl();
            if (switchWoken_.exchange(false))
            {
                const SwitchProgress progress = program_->deliverLoadedSet();
                if (progress == SwitchProgress::Switched || progress == SwitchProgress::Refused)
                    return progress;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return SwitchProgress::None;
    }

    StandInPanel panel_;
    std::atomic<bool> woken_{false};
    std::atomic<bool> switchWoken_{false};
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

// A port another program holds: the window's program runs on and says so
// on stderr and on the panel; one that needs its remote control (headless)
// does not start, and the reason names the port.
TEST_F(ProgramTest, APortThatCannotBeBoundIsSaidOrEndsAStartThatNeedsIt)
{
    const StateReceiver holder; // holds its port on every interface
    skyhum::app::ProgramOptions options;
    options.oscPort = holder.port();
    options.oscListen = "127.0.0.1";
    const std::string failure =
        "cannot listen on UDP 127.0.0.1 port " + std::to_string(holder.port()) + ": it is taken by another program";

    ::testing::internal::CaptureStderr();
    {
        skyhum::app::Program program(panel_, options, std::nullopt, [] {});
        EXPECT_EQ(program.remoteControlPort(), 0);
        EXPECT_EQ(panel_.status(), "warning: " + failure + ": remote control is off");
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("skyhum: " + failure + ": remote control is off\n"), std::string::npos) << errors;

    options.remoteControlRequired = true;
    StdoutCapture out;
    try
    {
        skyhum::app::Program program(panel_, options, std::nullopt, [] {});
        ADD_FAILURE() << "started without its remote control";
    }
    catch (const skyhum::app::RemoteControlUnavailable& error)
    {
        EXPECT_EQ(error.what(), failure);
    }
    EXPECT_EQ(out.text().find("peak number"), std::string::npos) << "the engine never started";
}

// A show's log holds the trace lines alone: neither the channel line nor
// the peak table.
TEST_F(ProgramTest, QuietLeavesTheChannelLineAndThePeakTableOffStandardOutput)
{
    StdoutCapture out;
    skyhum::app::ProgramOptions options;
    options.quiet = true;
    start(options);
    EXPECT_EQ(out.text(), "");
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

// A launch's values come after the start values, in the order a cue sets
// them, each as a hand's move, so the engine makes the passes and the blend
// those moves make; the panel shows them, and the presentation view hears of
// the state in words.
TEST_F(ProgramTest, StartSettingsFollowTheStartValuesAndThePanelAndPresentationShowThem)
{
    skyhum::app::ProgramOptions options;
    options.start[Control::Configuration] = 4;
    options.start[Control::Position] = 1.0;
    options.start[Control::Master] = 0.8;
    options.start.band = std::make_pair(100, 1000);
    options.start[Control::PeakWidth] = 0.3;
    start(options);
    PresentationRecord presentation;
    program_->setPresentation(&presentation);
    EXPECT_EQ(presentation.spectra, 1) << "told the spectrum at once";

    const auto state = program_->state();
    EXPECT_EQ(state.config, 4.0f);
    EXPECT_EQ(state.position, 1.0f);
    EXPECT_EQ(state.master, 0.8f);
    EXPECT_EQ(state.bandLow, 100.0f);
    EXPECT_EQ(state.bandHigh, 1000.0f);
    EXPECT_EQ(state.peakWidth, 0.3f);
    // The panel shows the one state the program holds.
    EXPECT_EQ(panel_.shown().configuration, 4);
    EXPECT_EQ(panel_.shown().synthesis, program_->controls().synthesis);
    EXPECT_EQ(panel_.shown().peakWidthShown, program_->controls().peakWidthShown);
    EXPECT_EQ(panel_.shown().master, program_->controls().master);

    // The same moves on an engine of this test's own: the band's pass (with
    // whole peaks, the slider not yet moved), then the peak width's.
    skyhum::engine::PlayedLoop expected;
    auto engine = skyhum::core::startEngine(skyhum::core::readSetToPlay({}), expected, nullptr);
    skyhum::core::applyControls(engine, skyhum::core::ControlState{}, expected);
    engine.synthesise({100, 1000, 1.0});
    engine.synthesise({100, 1000, 0.3});
    engine.blend(4, 1.0f, expected);
    EXPECT_EQ(program_->playback().gain.load(), 0.8f);
    EXPECT_EQ(samplesApart(program_->playback().current(), expected), 0)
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
    program_->setValue(Control::Master, 0.1);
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
    skyhum::core::applyControls(engine, skyhum::core::ControlState{}, expected);
    engine.synthesise({40, 2999, 0.3});
    engine.blend(3, 1.5f, expected);

    EXPECT_EQ(program_->playback().gain.load(), 0.8f);
    EXPECT_EQ(samplesApart(program_->playback().current(), expected), 0)
        << "of " << skyhum::engine::loopLength << " samples";
}

// What a fresh start with the set would play at these controls: the
// start-up work, then the controls' pass and blend.
std::unique_ptr<skyhum::engine::PlayedLoop> freshLoop(const std::string& setName,
                                                      const skyhum::core::ControlState& controls)
{
    auto loop = std::make_unique<skyhum::engine::PlayedLoop>();
    const auto set = skyhum::core::readSetToPlay(setName);
    auto engine = skyhum::core::startEngine(set, *loop, nullptr);
    skyhum::core::applyControls(engine, controls, *loop);
    return loop;
}

std::string nameOfSet(const std::string& setName)
{
    return skyhum::core::readSetToPlay(setName).name;
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own, removed with everything in it.
struct TempFolder
{
    TempFolder()
    {
        char name[] = "/tmp/skyhum-switch-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Another set while one plays: the sliders keep their values, the set's
// name changes, and the sound is what a fresh start with the new set plays
// at those values, in the loop the callback was not reading.
TEST_F(ProgramTest, ASwitchKeepsTheControlsAndPlaysWhatAFreshStartWithTheSetWould)
{
    start();
    program_->setValue(Control::Configuration, 3);
    program_->setValue(Control::Position, 0.5);
    program_->setValue(Control::PeakWidth, 0.3);
    const auto before = program_->state();
    const int played = program_->playback().chosenLoop();

    program_->switchDataSet("sky");
    ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Switched) << panel_.status();

    const auto after = program_->state();
    EXPECT_EQ(after.config, before.config);
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.peakWidth, before.peakWidth);
    EXPECT_EQ(after.master, before.master);
    EXPECT_EQ(after.dataSet, nameOfSet("sky"));
    EXPECT_NE(after.dataSet, before.dataSet);
    EXPECT_TRUE(program_->chosenSet());
    EXPECT_EQ(panel_.status(), "ready");
    EXPECT_NE(program_->playback().chosenLoop(), played) << "the other loop plays";
    EXPECT_EQ(samplesApart(program_->playback().current(), *freshLoop("sky", {3, 0.5, {40, 2999, program_->controls().synthesis.peakWidthFactor}})), 0)
        << "of " << skyhum::engine::loopLength << " samples";
}

// A change of the controls goes into a loop of its own, which the callback
// then plays from its next buffer on, at once or faded to: the loop it
// plays is never written.
TEST_F(ProgramTest, AChangeGoesIntoAnotherLoopAtOnceOrWithACrossfade)
{
    for (const int crossfade : {0, 20})
    {
        SCOPED_TRACE(crossfade);
        skyhum::app::ProgramOptions options;
        if (crossfade > 0)
            options.start[Control::Crossfade] = crossfade;
        start(options);
        EXPECT_EQ(program_->playback().fadeFrames.load(), crossfade > 0 ? 120 : 0);
        const int before = program_->playback().chosenLoop();
        const auto played = copyOf(program_->playback().current());

        program_->setValue(Control::Configuration, 4);
        EXPECT_NE(program_->playback().chosenLoop(), before);
        EXPECT_EQ(samplesApart(program_->playback().loops[static_cast<std::size_t>(before)], *played), 0)
            << "the loop played is not written";
        program_->setValue(Control::Position, 1.5);

        EXPECT_EQ(samplesApart(program_->playback().current(), *freshLoop("default", {4, 1.5, {40, 2999, 1.0}})), 0);
        program_.reset();
    }
}

// The pass is made with the controls as they stood when the set was asked
// for; a band moved meanwhile is in the sound all the same, as a move is.
TEST_F(ProgramTest, ABandMovedWhileASetLoadsIsInItsSound)
{
    start();
    program_->switchDataSet("sky");
    program_->setBand(100, 1500);
    ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Switched) << panel_.status();

    skyhum::engine::PlayedLoop expected;
    auto engine = skyhum::core::startEngine(skyhum::core::readSetToPlay("sky"), expected, nullptr);
    engine.synthesise({40, 2999, 1.0});
    engine.synthesise({100, 1500, 1.0});
    engine.blend(1, 0.0f, expected);
    EXPECT_EQ(samplesApart(program_->playback().current(), expected), 0);
}

// Requests that overtake one another: only the latest plays, once.
TEST_F(ProgramTest, TheLatestRequestedSetWinsAndTheOlderNeverPlays)
{
    start();
    program_->switchDataSet("sky");
    program_->switchDataSet("default");
    program_->switchDataSet("sky");
    ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Switched);
    EXPECT_EQ(program_->dataSetName(), nameOfSet("sky"));
    EXPECT_EQ(program_->playback().chosenLoop(), 1) << "one swap, not three";
    EXPECT_EQ(program_->deliverLoadedSet(), skyhum::app::SwitchProgress::None);
}

// Waits until the loader has woken its asker `count` times in all.
bool waitForWakes(const std::atomic<int>& wakes, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (wakes.load() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return wakes.load() >= count;
}

// The loader alone: a result made for a request that a newer one overtook
// while it waited to be taken is never handed out.
TEST(SetLoader, AResultOvertakenBeforeItIsTakenIsDropped)
{
    std::atomic<int> wakes{0};
    skyhum::core::ShippedWeights weights;
    skyhum::core::SetLoader loader([&wakes] { wakes++; }, weights);
    const auto waitForWake = [&wakes](int count) { return waitForWakes(wakes, count); };
    loader.load({"sky", std::nullopt, {}});
    ASSERT_TRUE(waitForWake(1));
    const auto second = loader.load({"default", std::nullopt, {}});
    ASSERT_TRUE(waitForWake(2));
    auto taken = loader.take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->request, second);
    EXPECT_EQ(taken->set.name, nameOfSet("default"));
    EXPECT_FALSE(loader.take()) << "handed out once";
}

// An overtaken engine (its workers joined, its plans freed) goes on the
// loader's thread, and not under the lock the asking thread takes: while it
// goes, the asker is answered at once.
TEST(SetLoader, AnOvertakenResultIsDestroyedOnTheLoadersThreadWhileTheAskerIsAnswered)
{
    std::atomic<int> wakes{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::thread::id> droppedOn;
    bool answered = false;
    bool answeredMeanwhile = false;
    skyhum::core::ShippedWeights weights;
    skyhum::core::SetLoader loader([&wakes] { wakes++; }, weights, [&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (droppedOn)
            return; // the end of the loader, after the test
        droppedOn = std::this_thread::get_id();
        changed.notify_all();
        answeredMeanwhile = changed.wait_for(lock, std::chrono::seconds(30), [&] { return answered; });
    });
    loader.load({"sky", std::nullopt, {}});
    ASSERT_TRUE(waitForWakes(wakes, 1));
    loader.load({"default", std::nullopt, {}}); // overtakes sky's engine, ready and not taken

    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return droppedOn.has_value(); }));
    lock.unlock();
    EXPECT_FALSE(loader.take()) << "default is not ready yet";
    lock.lock();
    answered = true;
    changed.notify_all();
    lock.unlock();

    ASSERT_TRUE(waitForWakes(wakes, 2));
    lock.lock();
    EXPECT_NE(*droppedOn, std::this_thread::get_id());
    EXPECT_TRUE(answeredMeanwhile) << "the asker waited for the engine's end";
    lock.unlock();
    const auto taken = loader.take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->set.name, nameOfSet("default"));
}

// A set that cannot be played is refused whole; the old set plays on, and
// the status area says why, as --data would.
TEST_F(ProgramTest, ASetThatCannotBePlayedLeavesTheOldOnePlaying)
{
    const TempFolder folder;
    writeText(folder.path / "conf1_min.dat", "2 1000\n3 nan\n");
    start();
    const auto name = program_->dataSetName();
    const int played = program_->playback().chosenLoop();
    const auto before = copyOf(program_->playback().current());

    program_->switchDataSet(folder.path.string());
    ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Refused);
    EXPECT_EQ(panel_.status(), "refused: " + (folder.path / "conf1_min.dat").string() +
                                   ":2: TT value 'nan' is not a finite number");
    EXPECT_EQ(program_->dataSetName(), name);
    EXPECT_EQ(program_->playback().chosenLoop(), played);
    EXPECT_EQ(samplesApart(program_->playback().current(), *before), 0);
}

// Over the network only the shipped sets and folders inside the roots may
// be read, and a refusal says what to fix (the file and the fault, never
// its contents), but nothing of what lies outside the roots.
TEST_F(ProgramTest, TheRemoteControlLoadsOnlyInsideTheRootsAndIsToldWhyNot)
{
    const TempFolder root;
    const TempFolder outside;
    writeText(outside.path / "secret.dat", "2 1000\n");
    const auto bad = root.path / "bad";
    const auto escaping = root.path / "escaping";
    std::filesystem::create_directories(bad);
    std::filesystem::create_directories(escaping);
    writeText(bad / "conf1_min.dat", "2 1000\n3 secretword\n");
    writeText(escaping / "skyhum-data.json",
              R"({"files": {"conf1_min": {"file": "../../)" + outside.path.filename().string() + R"(/secret.dat"}}})");
    const auto linked = root.path / "linked";
    std::filesystem::create_directory_symlink(outside.path, linked);

    skyhum::app::ProgramOptions options;
    options.dataRoots = {root.path};
    start(options);
    const int played = program_->playback().chosenLoop();
    StateReceiver receiver;
    const lo_address program = lo_address_new("127.0.0.1", std::to_string(program_->remoteControlPort()).c_str());

    struct Case
    {
        std::string what;
        std::string path;
        std::string reply;
    };
    // Each reply starts with the address and the path asked for.
    const Case cases[] = {
        {"a folder outside the roots", outside.path.string(), "not an allowed data folder"},
        {"a symlink out of a root", linked.string(), "not an allowed data folder"},
        {"a name with a slash", "sky/", "a relative path: send an absolute one, or a shipped set's name"},
        {"a relative path inside a root", std::filesystem::relative(bad).string(),
         "a relative path: send an absolute one, or a shipped set's name"},
        {"a missing folder outside the roots", (outside.path / "gone").string(), "not an allowed data folder"},
        {"a missing folder inside a root", (root.path / "gone").string(), "no such folder"},
        {"a file inside a root", (bad / "conf1_min.dat").string(), "no such folder"},
        {"a name no shipped set has", "nosuchset", "no shipped set named nosuchset (shipped: default, sky)"},
        {"a file that cannot be read", bad.string(), "conf1_min.dat:2: not readable as table"},
        {"a manifest naming a file outside", escaping.string(),
         "../../" + outside.path.filename().string() + "/secret.dat: not inside an allowed data folder; not read"},
        {"a path with a control character", "/tmp/a\x1b[2Jb", "not an allowed data folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::size_t count = receiver.errors().size();
        receiver.sendText(program, "/skyhum/data", c.path);
        ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Refused);
        ASSERT_TRUE(receiver.receiveErrors(count + 1, std::chrono::seconds(10)));
        const std::string expected = "/skyhum/data: " + skyhum::data::printableText(c.path) + ": " + c.reply;
        EXPECT_EQ(receiver.errors().back(), expected);
        EXPECT_EQ(receiver.errors().back().find("secret"), expected.find("secret")) << "nothing the file holds";
        EXPECT_EQ(receiver.errors().back().find('\x1b'), std::string::npos) << "escaped";
        EXPECT_EQ(program_->playback().chosenLoop(), played);
    }

    receiver.sendText(program, "/skyhum/data", "");
    ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Refused);
    ASSERT_TRUE(receiver.receiveErrors(std::size(cases) + 1, std::chrono::seconds(10)));
    EXPECT_EQ(receiver.errors().back(), "/skyhum/data: no data folder given");

    receiver.sendText(program, "/skyhum/data", "sky");
    ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Switched) << panel_.status();
    lo_send(program, "/skyhum/state", "i", receiver.port());
    lo_address_free(program);
    ASSERT_TRUE(deliverUntilReplies(receiver, 1));
    EXPECT_EQ(receiver.replies().back().state.dataSet, nameOfSet("sky"));
}

// A universe comes the same way as a set: a refused one is told with its
// line and keeps the sound; an accepted one plays and names itself.
TEST_F(ProgramTest, TheRemoteControlPlaysAUniverseAndIsToldWhyNot)
{
    start({});
    const int played = program_->playback().chosenLoop();
    StateReceiver receiver;
    const lo_address program = lo_address_new("127.0.0.1", std::to_string(program_->remoteControlPort()).c_str());
    receiver.sendText(program, "/skyhum/universe", "x=omega_b:0.015:0.04");
    ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Refused);
    ASSERT_TRUE(receiver.receiveErrors(1, std::chrono::seconds(10)));
    EXPECT_EQ(receiver.errors().back(), "/skyhum/universe: omega_b = 0.04 is outside the box: 0.015 to 0.03");
    EXPECT_EQ(program_->playback().chosenLoop(), played);

    receiver.sendText(program, "/skyhum/universe", "x=omega_b:0.015:0.03  h=0.7");
    ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Switched) << panel_.status();
    lo_send(program, "/skyhum/state", "i", receiver.port());
    ASSERT_TRUE(deliverUntilReplies(receiver, 1));
    EXPECT_EQ(receiver.replies().back().state.dataSet, "x=omega_b:0.015:0.03 h=0.7");

    // The textbook box's the same way, its refusals in its own words.
    const std::pair<const char*, const char*> refusals[] = {
        {"Omega_Lambda=0.9 Omega_k=0.05", "/skyhum/universe: 'Omega_Lambda=0.9' and 'Omega_k=0.05' leave Omega_m = 1 - "
                                          "Omega_Lambda - Omega_k = 0.05, below the textbook box's least, 0.1"},
        {"h=0.7 Omega_k=0.1", "/skyhum/universe: 'h=0.7' belongs to the ΛCDM box, 'Omega_k=0.1' to the textbook box: "
                              "write a universe in one box's names"},
    };
    for (const auto& [text, line] : refusals)
    {
        const std::size_t errors = receiver.errors().size();
        receiver.sendText(program, "/skyhum/universe", text);
        ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Refused);
        ASSERT_TRUE(receiver.receiveErrors(errors + 1, std::chrono::seconds(10)));
        EXPECT_EQ(receiver.errors().back(), line);
    }
    receiver.sendText(program, "/skyhum/universe", "x=Omega_Lambda:0:0.9 y=f_b:0.08:0.24");
    ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Switched) << panel_.status();
    lo_send(program, "/skyhum/state", "i", receiver.port());
    lo_address_free(program);
    ASSERT_TRUE(deliverUntilReplies(receiver, 2));
    EXPECT_EQ(receiver.replies().back().state.dataSet, "x=Omega_Lambda:0:0.9 y=f_b:0.08:0.24");
}

// The loop a universe's point plays, made apart from the program.
std::unique_ptr<skyhum::engine::PlayedLoop> universeLoop(const skyhum::core::UniversePoint& point,
                                                         const skyhum::engine::SynthesisSettings& settings)
{
    auto loop = std::make_unique<skyhum::engine::PlayedLoop>();
    skyhum::core::UniverseVoice(skyhum::core::shippedWeights()).makeLoop(point, settings, *loop);
    return loop;
}

// Started with one universe, the knobs are out: each move, the band's too,
// plays the point's own loop, faded to; back in, the set plays as the panel
// has it and the knobs take nothing.
TEST_F(ProgramTest, AUniverseStartedAloneTurnsWithItsKnobsUntilTheyGoBackIn)
{
    const std::string text = "omega_b=0.024";
    skyhum::app::ProgramOptions options;
    // As the launch hands them over: the set, its point and the weights it
    // was computed with.
    options.weights = std::make_shared<const skyhum::emulator::Weights>(skyhum::core::shippedWeights());
    skyhum::core::ShippedWeights read(options.weights);
    skyhum::core::UniverseEmulators emulators(read);
    skyhum::core::ComputedUniverse computed = skyhum::core::computeUniverse(text, emulators);
    options.universePoint = computed.universePoint;
    ASSERT_EQ(*options.universePoint, skyhum::core::parseUniverse(text).point);
    start(options, std::move(computed.set));
    ASSERT_TRUE(program_->universePlaying());
    EXPECT_EQ(program_->playback().fadeFrames.load(), 120);
    const skyhum::engine::SynthesisSettings whole{40, 2999, 1.0};
    EXPECT_EQ(samplesApart(program_->playback().current(), *universeLoop(*options.universePoint, whole)), 0);

    struct Move
    {
        std::size_t knob;
        double value;
        double heard; // where the knob stops, in its unit
    };
    skyhum::core::UniversePoint point = *options.universePoint;
    for (const Move move : {Move{0, 0.027, 0.027}, Move{4, 2.5, 2.5}, Move{2, 1e9, 0.85}, Move{6, -1.0, 1.5}})
    {
        SCOPED_TRACE(skyhum::core::universeKnobTable[move.knob].name);
        const int before = program_->playback().chosenLoop();
        ASSERT_TRUE(program_->setKnob(move.knob, move.value));
        point = skyhum::core::withKnob(point, move.knob, move.heard);
        EXPECT_NE(program_->playback().chosenLoop(), before);
        EXPECT_EQ(samplesApart(program_->playback().current(), *universeLoop(point, whole)), 0);
        EXPECT_FLOAT_EQ(program_->state().universe.value()[move.knob], static_cast<float>(move.heard));
    }
    program_->setBand(100, 2000);
    EXPECT_EQ(samplesApart(program_->playback().current(), *universeLoop(point, {100, 2000, 1.0})), 0);

    program_->leaveUniverse();
    EXPECT_FALSE(program_->universePlaying());
    EXPECT_FALSE(program_->state().universe.has_value());
    EXPECT_EQ(program_->playback().fadeFrames.load(), 0);
    EXPECT_FALSE(program_->setKnob(0, 0.02));
    EXPECT_NE(samplesApart(program_->playback().current(), *universeLoop(point, {100, 2000, 1.0})), 0);

    // Out again: at the point the set was computed from.
    program_->enterUniverse();
    EXPECT_EQ(samplesApart(program_->playback().current(), *universeLoop(*options.universePoint, {100, 2000, 1.0})), 0);
}

// Over the network a knob is refused, with the reason, until a universe
// plays alone; then it moves, and every state reply carries the universe's
// values after the eight fields.
TEST_F(ProgramTest, TheRemoteControlTurnsAKnobOnlyWhileAUniversePlaysAloneAndReadsItBack)
{
    start({});
    StateReceiver receiver;
    const lo_address program = lo_address_new("127.0.0.1", std::to_string(program_->remoteControlPort()).c_str());
    lo_send_from(program, receiver.server(), LO_TT_IMMEDIATE, "/skyhum/universe/omega_b", "f", 0.025f);
    lo_send(program, "/skyhum/state", "i", receiver.port());
    ASSERT_TRUE(deliverUntilReplies(receiver, 1));
    ASSERT_TRUE(receiver.receiveErrors(1, std::chrono::seconds(10)));
    EXPECT_EQ(receiver.errors().back(),
              "/skyhum/universe/omega_b: no universe plays alone; start one with --universe POINT or /skyhum/universe");
    EXPECT_FALSE(receiver.replies().back().state.universe.has_value());

    receiver.sendText(program, "/skyhum/universe", "h=0.7");
    ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Switched) << panel_.status();
    ASSERT_TRUE(program_->universePlaying());
    lo_send(program, "/skyhum/universe/h", "f", 0.75f);
    lo_send(program, "/skyhum/universe/A_s", "i", 2);
    lo_send(program, "/skyhum/universe/tau_reio", "f", 0.5f);
    lo_send(program, "/skyhum/state", "i", receiver.port());
    ASSERT_TRUE(deliverUntilReplies(receiver, 2));
    ASSERT_TRUE(receiver.receiveUniverses(1, std::chrono::seconds(10)));
    const skyhum::emulator::Parameters planck;
    std::array<float, skyhum::core::lambdaCdmKnobCount> expected{
        static_cast<float>(planck.omegaB), static_cast<float>(planck.omegaCdm), 0.75f, static_cast<float>(planck.nS),
        2.0f, 0.1f, static_cast<float>(planck.nUr)};
    for (std::size_t knob = 0; knob < expected.size(); knob++)
        EXPECT_FLOAT_EQ(receiver.universes().back()[knob], expected[knob]) << skyhum::core::universeKnobTable[knob].name;
    EXPECT_EQ(program_->playback().fadeFrames.load(), 120);

    // The other names the universe's text takes: H0 in km/s/Mpc, N_ur.
    lo_send(program, "/skyhum/universe/H0", "f", 72.0f);
    lo_send(program, "/skyhum/universe/N_ur", "f", 3.5f);
    lo_send(program, "/skyhum/state", "i", receiver.port());
    lo_address_free(program);
    ASSERT_TRUE(deliverUntilReplies(receiver, 3));
    ASSERT_TRUE(receiver.receiveUniverses(2, std::chrono::seconds(10)));
    expected[2] = 0.72f;
    expected[6] = 3.5f;
    for (std::size_t knob = 0; knob < expected.size(); knob++)
        EXPECT_FLOAT_EQ(receiver.universes().back()[knob], expected[knob]) << skyhum::core::universeKnobTable[knob].name;

    // The state names the point the knobs turned to, not the "h=0.7" they
    // started from, in a text that reads back as exactly that point.
    const std::string named = receiver.replies().back().state.dataSet;
    EXPECT_EQ(named.rfind("omega_b=0.02237 omega_cdm=0.12 h=0.72", 0), 0u) << named;
    EXPECT_EQ(skyhum::core::parseUniverse(named).point, *program_->controls().universePoint)
        << named;
}

// The entries of a folder of /proc/self: the process's open descriptors
// or its threads.
std::size_t entriesOf(const char* folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        count++;
    return count;
}

// Back and forth: every engine, its plans, its worker pool and its
// descriptors go with the set they were made for. After the first round
// trip (which makes what lives as long as the program: the loader's
// thread), each further one leaves the process with the threads and
// descriptors it had, and under AddressSanitizer nothing leaks; a few round
// trips show it as well as many would.
TEST_F(ProgramTest, SwitchingBackAndForthLeavesNothingBehind)
{
    skyhum::app::ProgramOptions options;
    options.quiet = true;
    start(options);
    const auto roundTrip = [this](int round) {
        for (const char* set : {"sky", "default"})
        {
            program_->switchDataSet(set);
            ASSERT_EQ(finishSwitch(), skyhum::app::SwitchProgress::Switched) << set << ", round " << round;
        }
    };
    roundTrip(0);
    const std::size_t threads = entriesOf("/proc/self/task");
    const std::size_t descriptors = entriesOf("/proc/self/fd");
    constexpr int rounds = 3;
    for (int round = 1; round <= rounds; round++)
        roundTrip(round);
    EXPECT_EQ(entriesOf("/proc/self/task"), threads);
    EXPECT_EQ(entriesOf("/proc/self/fd"), descriptors);
    EXPECT_EQ(program_->dataSetName(), nameOfSet("default"));
    EXPECT_EQ(samplesApart(program_->playback().current(), *freshLoop("default", {1, 0.0, {40, 2999, 1.0}})), 0);
}
} // namespace
