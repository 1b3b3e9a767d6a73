/*
 * Runs a PulseAudio server with one null sink and records that sink's monitor through parec, both
 * as child processes with their own temporary folders. SoundServer::start launches the server,
 * polls it with pactl until it answers, then sets the sink's defaults; restart goes through the
 * same path. Server, tools and clients find one another through clientEnvironment, which names a
 * socket in the server's runtime folder. Recorder lets parec write straight to a file, and its
 * methods read that file afresh on each call, so they work during the recording and after it.
 */
#include "sound.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace rig
{
namespace
{
// The server and its tools run without a session bus or a display, so that
// nothing tries to reach (or start) either.
Environment quietEnvironment(Environment environment)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        environment.erase(name);
    return environment;
}
} // namespace

// home_ and runtime_ are made inside folder_, so folder_ has to be declared before them in the
// class: members are initialised in declaration order.
SoundServer::SoundServer(int rate, int channels, std::string sink, Milliseconds timeout)
    : rate_(rate), channels_(channels), sink_(std::move(sink)), folder_("skyhum-sound"),
      home_(folder_.subfolder("home")), runtime_(folder_.subfolder("runtime"))
{
    start(timeout);
}

// Members go in reverse order: daemon_ stops the server first, and only then does folder_ remove
// the socket and home folders.
SoundServer::~SoundServer() = default;

void SoundServer::kill()
{
    if (!daemon_)
        return;
    daemon_->signal(SIGKILL);
    // Waits for the killed server and reaps it. daemon_ stays set, so log() still returns what the
    // server wrote until a restart replaces it.
    daemon_->stop();
}

void SoundServer::restart(Milliseconds timeout)
{
    // start builds the new Process before the old one is destroyed, so without this two servers
    // would compete for one socket.
    kill();
    start(timeout);
}

void SoundServer::start(Milliseconds timeout)
{
    const Environment environment = quietEnvironment(clientEnvironment());
    // Must stay the same path as PULSE_SERVER in clientEnvironment.
    const auto socket = runtime_ / "pulse" / "native";
    folder_.subfolder("runtime/pulse");

    // -n: no default.pa, only the modules named here. The null sink's own
    // rate and format are the program's, so nothing is resampled or
    // converted. norewinds: when a stream starts, the sink mixes it in from
    // the next block instead of rewriting the silence it has rendered ahead;
    // that rewrite never reaches the monitor, whose recording would then
    // lack the first 290 or so frames of every stream. No shared memory:
    // blocks go over the socket, which spares the log a known memfd warning.
    daemon_ = std::make_unique<Process>(
        std::vector<std::string>{
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
            "--realtime=no", "--high-priority=no", "--disable-shm=yes", "--log-target=stderr",
            "--load=module-native-protocol-unix socket=" + socket.string(),
            "--load=module-null-sink sink_name=" + sink_ + " rate=" + std::to_string(rate_) +
                " format=float32le channels=" + std::to_string(channels_) + " norewinds=1",
        },
        environment);

    // The deadline is tested only between attempts, and one pactl call may take 5 s, so the wait
    // can outlast `timeout` by several seconds.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        // Checked first on each pass, so that a server which quit during startup is reported at
        // once with its log instead of being waited for.
        if (auto status = daemon_->waitFor(0ms))
            throw std::runtime_error("pulseaudio ended (" + status->describe() + "):\n" + log());
        if (runCommand({"pactl", "info"}, environment, 5s).succeeded())
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("pulseaudio did not answer in time:\n" + log());
        std::this_thread::sleep_for(50ms);
    }
    // These run on every start, so a restarted server gets the same default sink, volume and mute
    // state.
    pactl({"set-default-sink", sink_});
    pactl({"set-sink-volume", sink_, "100%"});
    pactl({"set-sink-mute", sink_, "0"});
}

Environment SoundServer::clientEnvironment(Environment base) const
{
    Environment environment = std::move(base);
    // Removed so that settings of the developer's own session do not carry over. HOME and
    // XDG_RUNTIME_DIR are overwritten below instead. DISPLAY stays, since a client may need it;
    // the tools run here lose it in quietEnvironment.
    for (const char* name : {"PULSE_SINK", "PULSE_SOURCE", "PULSE_COOKIE", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH",
                             "PULSE_CONFIG_PATH", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "ALSA_CONFIG_PATH"})
        environment.erase(name);
    environment["HOME"] = home_.string();
    environment["XDG_RUNTIME_DIR"] = runtime_.string();
    environment["PULSE_SERVER"] = "unix:" + (runtime_ / "pulse" / "native").string();
    return environment;
}

std::string SoundServer::log() const
{
    return daemon_ ? daemon_->stderrText() : std::string();
}

// `arguments` must hold at least one word, because the error message reads the first.
std::string SoundServer::pactl(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> argv{"pactl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto result = runCommand(argv, quietEnvironment(clientEnvironment()), 10s);
    if (!result.succeeded())
        throw std::runtime_error("pactl " + arguments.front() + " failed (" + result.status.describe() + "): " +
                                 result.err);
    return result.out;
}

// ---------------------------------------------------------------------------
Recorder::Recorder(const SoundServer& server, Milliseconds timeout, Milliseconds latency)
    : channels_(server.channels()), folder_("skyhum-record"), file_(folder_.path() / "recording.raw")
{
    ProcessOptions options;
    // parec writes the samples to its stdout. Its stderr has no file named, so it goes to the
    // Process's own folder and is there for the error message below.
    options.stdoutFile = file_;
    parec_ = std::make_unique<Process>(
        std::vector<std::string>{
            "parec", "--device=" + server.sink() + ".monitor", "--raw", "--format=float32le",
            "--rate=" + std::to_string(server.rate()), "--channels=" + std::to_string(server.channels()),
            "--no-remix", "--no-remap", "--latency-msec=" + std::to_string(latency.count()), "--client-name=skyhum-test-recorder",
        },
        quietEnvironment(server.clientEnvironment()), options);
    // One frame in the file shows that parec is connected and the monitor delivers. If this
    // throws, the members already built are destroyed, which stops parec.
    if (!waitForFrames(1, timeout))
        throw std::runtime_error("parec recorded nothing: " + parec_->stderrText());
}

// parec_ is declared last and so destroyed first: the recording ends before folder_ deletes its
// file.
Recorder::~Recorder() = default;

std::size_t Recorder::frames() const
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file_, error);
    // The division drops a frame that is only partly written: with 2 channels a frame is 8 bytes,
    // so 20 bytes count as 2 frames. A file that cannot be examined counts as 0.
    return error ? 0 : static_cast<std::size_t>(bytes) / (sizeof(float) * static_cast<std::size_t>(channels_));
}

std::vector<float> Recorder::samples() const
{
    return samplesFrom(0);
}

std::vector<float> Recorder::samplesFrom(std::size_t first) const
{
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(channels_);
    std::ifstream in(file_, std::ios::binary);
    // With 2 channels, frame 100 starts at byte 800. A start beyond the end of the file reads
    // nothing and gives an empty vector.
    in.seekg(static_cast<std::streamoff>(first * frameBytes));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Dividing before multiplying rounds down to whole frames, since parec may be in the middle of
    // a write: 20 bytes give 2 frames, 4 samples, and the last 4 bytes are left out.
    std::vector<float> samples(bytes.size() / frameBytes * static_cast<std::size_t>(channels_));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// `count` is measured from the start of the recording, not from the call: to wait for 100 more
// frames, pass frames() + 100.
bool Recorder::waitForFrames(std::size_t count, Milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (frames() < count)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

void Recorder::stop()
{
    // The file stays until the Recorder is destroyed, and a second stop returns at once with the
    // status already known.
    if (parec_)
        parec_->stop();
}
} // namespace rig
