/*
 * Records what the test sound server plays and compares it with an expected loop, which can come
 * from a file that skyhum-render writes. Recordings hold two interleaved channels, while a loop is
 * one channel of doubles; rig::findLoopRuns brings the two together and returns the stretches
 * where the loop was heard. One check judges a finished recording, another goes on recording until
 * its latest second fits or the time is up.
 */
#include "playing.h"

#include <sndfile.h>

#include <memory>
#include <stdexcept>
#include <thread>

std::vector<float> record(rig::Milliseconds time)
{
    rig::Recorder recorder(testSoundServer());
    std::this_thread::sleep_for(time);
    recorder.stop();
    return recorder.samples();
}

std::vector<float> recordFrames(std::size_t frames)
{
    rig::Recorder recorder(testSoundServer());
    // The target is counted from what the recorder already holds, so `frames` new ones must
    // arrive.
    if (!recorder.waitForFrames(recorder.frames() + frames, std::chrono::seconds(60)))
        throw std::runtime_error("the sound server recorded too little");
    recorder.stop();
    return recorder.samples();
}

::testing::AssertionResult comesToPlay(const std::vector<double>& loop, double gain, rig::Milliseconds timeout)
{
    // In frames; a recording holds twice as many samples.
    constexpr std::size_t second = 5996;
    rig::Recorder recorder(testSoundServer());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string heard = "nothing";
    while (std::chrono::steady_clock::now() < deadline)
    {
        // Half a second of new sound per round, so neighbouring windows overlap by about half.
        recorder.waitForFrames(recorder.frames() + second / 2, std::chrono::seconds(10));
        const auto samples = recorder.samples();
        if (samples.size() < 2 * second)
            continue;
        // The latest second alone: the moment of a change may mix the old
        // loop and the new one for a few samples.
        const std::vector<float> latest(samples.end() - static_cast<std::ptrdiff_t>(2 * second), samples.end());
        const auto runs = rig::findLoopRuns(latest, 2, loop, gain);
        if (runs.size() == 1)
            heard = runs[0].describe();
        else
            heard = std::to_string(runs.size()) + " stretches";
        // Eight frames may be missing at the edges: 5988 of the 5996 are enough.
        if (runs.size() == 1 && runs[0].exact() && runs[0].frames + 8 >= second)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the loop never played for a second; last heard: " << heard;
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
    // The deleter closes the file on each way out, the throw below included, and is not called for
    // a null pointer.
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> wav(sf_open(file.c_str(), SFM_READ, &info), sf_close);
    if (wav == nullptr || info.channels != 2)
        throw std::runtime_error("cannot read the rendered file");
    std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(wav.get(), frames.data(), info.frames);
    std::vector<double> left(static_cast<size_t>(info.frames));
    // Samples alternate between the channels, so frame i has its left one at 2 * i.
    for (size_t i = 0; i < left.size(); i++)
        left[i] = frames[2 * i];
    return left;
}

double gainOf(double sliderValue)
{
    // The detour matters for sample-exact comparison: 0.7 becomes about 0.69999999.
    return static_cast<double>(static_cast<float>(sliderValue));
}

::testing::AssertionResult playsLoop(const std::vector<float>& recording, const std::vector<double>& loop, double gain,
                                     std::size_t minimumFrames)
{
    const auto runs = rig::findLoopRuns(recording, 2, loop, gain);
    // None means that the loop was not heard, more than one that it was interrupted.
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
