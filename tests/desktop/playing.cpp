#include "playing.h"

#include "skyhum_session.h"

#include <thread>

std::vector<float> record(rig::Milliseconds time)
{
    rig::Recorder recorder(TestServers::get().sound);
    std::this_thread::sleep_for(time);
    recorder.stop();
    return recorder.samples();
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
