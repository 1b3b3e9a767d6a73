// How soon a change sent over OSC is heard: the time from the message to
// the first recorded frame that carries it, with the program (without a
// window) playing into the rig's private sound server, at the default
// buffers and at small ones. Run by hand, as it starts a sound server and
// the program: `skyhum-latency-bench`. Each figure is an upper bound: it
// includes the recorder's own latency (it asks the server for 5 ms) and
// the polling of the recording (1 ms).
#include "rig/rig.h"

#include <benchmark/benchmark.h>
#include <lo/lo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
constexpr int oscPort = 7791;
constexpr rig::Milliseconds recorderLatency = 5ms;
constexpr rig::Milliseconds longestWait = 10s;

rig::SoundServer& soundServer()
{
    static rig::SoundServer server;
    return server;
}

// Answers to /skyhum/state reach this server, so the program is known to
// listen before anything is timed.
class StateListener
{
public:
    StateListener() : server_(lo_server_thread_new(nullptr, nullptr))
    {
        if (server_ == nullptr)
            throw std::runtime_error("cannot open a reply port");
        lo_server_thread_add_method(server_, "/skyhum/state", nullptr, &StateListener::heard, this);
        lo_server_thread_start(server_);
        program_ = lo_address_new("127.0.0.1", std::to_string(oscPort).c_str());
    }
    ~StateListener()
    {
        lo_address_free(program_);
        lo_server_thread_free(server_);
    }
    StateListener(const StateListener&) = delete;
    StateListener& operator=(const StateListener&) = delete;

    void send(const char* path) { lo_send_from(program_, lo_server_thread_get_server(server_), LO_TT_IMMEDIATE, path, ""); }
    void send(const char* path, float value)
    {
        lo_send_from(program_, lo_server_thread_get_server(server_), LO_TT_IMMEDIATE, path, "f", value);
    }

    void awaitAnswer()
    {
        const auto deadline = std::chrono::steady_clock::now() + longestWait;
        while (!answered_)
        {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("the program does not answer over OSC");
            send("/skyhum/state");
            std::this_thread::sleep_for(20ms);
        }
    }

private:
    static int heard(const char*, const char*, lo_arg**, int, lo_message, void* self)
    {
        static_cast<StateListener*>(self)->answered_ = true;
        return 0;
    }

    lo_server_thread server_;
    lo_address program_;
    std::atomic<bool> answered_{false};
};

// The program without a window, playing into the rig's sound server.
std::unique_ptr<rig::Process> startProgram(long bufferFrames, std::vector<std::string> arguments)
{
    std::vector<std::string> argv{SKYHUM_PROGRAM, "--headless", "--quiet", "--osc-port", std::to_string(oscPort),
                                  "--osc-listen", "127.0.0.1"};
    if (bufferFrames > 0)
    {
        argv.push_back("--buffer-frames");
        argv.push_back(std::to_string(bufferFrames));
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    rig::Environment environment = soundServer().clientEnvironment();
    environment.erase("DISPLAY");
    return std::make_unique<rig::Process>(argv, environment);
}

// The seconds from `sent` until the recorder holds a sounding frame at or
// after `from`.
double secondsUntilSound(const rig::Recorder& recorder, std::size_t from, std::chrono::steady_clock::time_point sent)
{
    const auto channels = static_cast<std::size_t>(recorder.channels());
    while (std::chrono::steady_clock::now() - sent < longestWait)
    {
        const std::vector<float> samples = recorder.samplesFrom(from);
        for (const float sample : samples)
            if (sample != 0.0f)
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        from += samples.size() / channels;
        std::this_thread::sleep_for(1ms);
    }
    throw std::runtime_error("the change was never heard");
}

// Waits until a tenth of a second of silence has been recorded.
void awaitSilence(const rig::Recorder& recorder)
{
    constexpr std::size_t tenth = 600;
    const auto deadline = std::chrono::steady_clock::now() + longestWait;
    std::size_t from = recorder.frames();
    std::size_t silent = 0;
    while (silent < tenth)
    {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the sound never went silent");
        const std::vector<float> samples = recorder.samplesFrom(from);
        for (std::size_t i = 0; i < samples.size(); i++)
            silent = samples[i] == 0.0f ? silent + 1 : 0;
        from += samples.size() / static_cast<std::size_t>(recorder.channels());
        std::this_thread::sleep_for(5ms);
    }
}

// Each iteration waits for silence, sends what `sound` sends and times it
// until it is heard, then sends what `silence` sends.
template <typename Sound, typename Silence>
void timeUntilHeard(benchmark::State& state, const std::vector<std::string>& arguments, Sound sound,
                    Silence silence)
{
    const auto program = startProgram(state.range(0), arguments);
    StateListener osc;
    osc.awaitAnswer();
    const rig::Recorder recorder(soundServer(), longestWait, recorderLatency);
    double worst = 0.0;
    for (auto _ : state)
    {
        awaitSilence(recorder);
        const std::size_t from = recorder.frames();
        const auto sent = std::chrono::steady_clock::now();
        sound(osc);
        const double seconds = secondsUntilSound(recorder, from, sent);
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        silence(osc);
    }
    state.counters["worst_ms"] = worst * 1000.0;
}

// A change of the master volume from 0 to 1 while playing.
void MasterChangeHeard(benchmark::State& state)
{
    timeUntilHeard(
        state, {"--play", "--master", "0"}, [](StateListener& osc) { osc.send("/skyhum/master", 1.0f); },
        [](StateListener& osc) { osc.send("/skyhum/master", 0.0f); });
}

// Play, from stopped, at full volume.
void PlayHeard(benchmark::State& state)
{
    timeUntilHeard(
        state, {"--master", "1"}, [](StateListener& osc) { osc.send("/skyhum/play"); },
        [](StateListener& osc) { osc.send("/skyhum/stop"); });
}

// A knob of a universe playing alone, turned back and forth: the time until
// the sound leaves the loop it repeated, that is until a recorded frame
// differs from the one a loop earlier (a dropout's silence aside).
void KnobMoveHeard(benchmark::State& state)
{
    constexpr std::size_t loopFrames = 17988;
    const auto program = startProgram(state.range(0), {"--universe", "omega_b=0.022", "--play", "--master", "1"});
    StateListener osc;
    osc.awaitAnswer();
    const rig::Recorder recorder(soundServer(), longestWait, recorderLatency);
    const auto channels = static_cast<std::size_t>(recorder.channels());
    std::size_t settled = 0; // from here on, the sound repeats a loop
    bool turned = false;
    double worst = 0.0;
    for (auto _ : state)
    {
        // Two loops after the last move was heard: its fade is over and a
        // whole loop of the new sound is there to compare with.
        if (!recorder.waitForFrames(std::max(settled, loopFrames) + 2 * loopFrames, 2 * longestWait))
            throw std::runtime_error("the sound server recorded too little");
        const std::size_t from = recorder.frames();
        const auto sent = std::chrono::steady_clock::now();
        osc.send("/skyhum/universe/omega_b", turned ? 0.022f : 0.026f);
        turned = !turned;
        // The loop before the move, then each poll's new frames only, so
        // that the measuring takes little from the program's two cores.
        const std::size_t first = from - loopFrames;
        std::vector<float> heard = recorder.samplesFrom(first);
        std::size_t frame = loopFrames;
        std::optional<double> seconds;
        while (!seconds && std::chrono::steady_clock::now() - sent < longestWait)
        {
            for (; frame < heard.size() / channels && !seconds; frame++)
            {
                const float now = heard[frame * channels];
                const float before = heard[(frame - loopFrames) * channels];
                if (now != before && now != 0.0f && before != 0.0f)
                    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
            }
            if (seconds)
                break;
            std::this_thread::sleep_for(1ms);
            const std::vector<float> fresh = recorder.samplesFrom(first + heard.size() / channels);
            heard.insert(heard.end(), fresh.begin(), fresh.end());
        }
        settled = first + frame;
        if (!seconds)
            throw std::runtime_error("the move was never heard");
        state.SetIterationTime(*seconds);
        worst = std::max(worst, *seconds);
    }
    state.counters["worst_ms"] = worst * 1000.0;
}

// Twenty seconds of playing: the silent frames the sound server had to put
// in because a buffer came late (dropped_frames, in runs of two or more, so
// that a sample that happens to be 0 does not count), after the first
// sounding frame.
void PlaysWithoutDropouts(benchmark::State& state)
{
    constexpr std::size_t twentySeconds = 20 * 5996;
    const auto program = startProgram(state.range(0), {"--play", "--master", "1"});
    StateListener osc;
    osc.awaitAnswer();
    std::size_t dropped = 0;
    for (auto _ : state)
    {
        const rig::Recorder recorder(soundServer(), longestWait, recorderLatency);
        recorder.waitForFrames(twentySeconds, 2 * longestWait + std::chrono::seconds(20));
        const std::vector<float> samples = recorder.samples();
        const auto channels = static_cast<std::size_t>(recorder.channels());
        std::size_t first = 0;
        while (first < samples.size() && samples[first] == 0.0f)
            first += channels;
        std::size_t silent = 0;
        for (std::size_t i = first; i < samples.size(); i += channels)
        {
            if (samples[i] == 0.0f)
            {
                silent++;
                continue;
            }
            dropped += silent >= 2 ? silent : 0;
            silent = 0;
        }
    }
    state.counters["dropped_frames"] = static_cast<double>(dropped);
}

// 0: the default buffers, without the option.
BENCHMARK(MasterChangeHeard)->Arg(0)->Arg(256)->Arg(128)->Arg(64)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(KnobMoveHeard)->Arg(0)->Arg(128)->Arg(64)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayHeard)->Arg(0)->Arg(128)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(PlaysWithoutDropouts)->Arg(128)->Arg(64)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
