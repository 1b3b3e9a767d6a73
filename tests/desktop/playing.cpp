#include "playing.h"

#include "skyhum_session.h"

#include <sndfile.h>

#include <memory>
#include <stdexcept>
#include <thread>

std::vector<float> record(rig::Milliseconds time)
{
    rig::Recorder recorder(TestServers::get().sound);
    std::this_thread::sleep_for(time);
    recorder.stop();
    return recorder.samples();
}

std::vector<float> recordFrames(std::size_t frames)
{
    rig::Recorder recorder(TestServers::get().sound);
    if (!recorder.waitForFrames(recorder.frames() + frames, std::chrono::seconds(60)))
        throw std::runtime_error("the sound server recorded too little");
    recorder.stop();
    return recorder.samples();
}

std::vector<double> renderedLoop(const std::vector<std::string>& options)
{
    rig::TempDir folder("skyhum-render");
    const auto file = folder.path() / "loop.wav";
    std::vector<std::string> command{SKYHUM_RENDER};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(file.string());
    const auto result = rig::runCommand(command, rig::currentEnvironment(), std::chrono::seconds(60));
    if (!result.succeeded())
        throw std::runtime_error("skyhum-render failed: " + result.err);

    SF_INFO info{};
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> wav(sf_open(file.c_str(), SFM_READ, &info), sf_close);
    if (wav == nullptr || info.channels != 2)
        throw std::runtime_error("cannot read the rendered file");
    std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(wav.get(), frames.data(), info.frames);
    std::vector<double> left(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < left.size(); i++)
        left[i] = frames[2 * i];
    return left;
}

double gainOf(double sliderValue)
{
    return static_cast<double>(static_cast<float>(sliderValue));
}

::testing::AssertionResult playsLoop(const std::vector<float>& recording, const std::vector<double>& loop, double gain,
                                     std::size_t minimumFrames)
{
    const auto runs = rig::findLoopRuns(recording, 2, loop, gain);
    if (runs.size() != 1)
        return ::testing::AssertionFailure() << "expected one stretch of sound, heard " << runs.size();
    // Dropouts are the loaded sound server's; the test's report shows them.
    ::testing::Test::RecordProperty("dropouts", static_cast<int>(runs[0].dropouts));
    if (!runs[0].exact())
        return ::testing::AssertionFailure() << runs[0].describe();
    if (runs[0].frames < minimumFrames)
        return ::testing::AssertionFailure() << "only " << runs[0].frames << " frames: " << runs[0].describe();
    return ::testing::AssertionSuccess();
}
