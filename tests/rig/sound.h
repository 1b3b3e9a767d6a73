// A private sound server for tests: PulseAudio with one null sink, and a
// recorder of everything played to that sink.
//
// The sink runs at the program's own rate and sample format, so a client
// that plays float32 frames at that rate reaches the sink without
// conversion, and the sink's monitor hands the same frames to the recorder:
// a recording equals what the client played, bit for bit. PortAudio reaches
// the server through ALSA's `default` device, which the ALSA pulse plugin
// routes to whichever server the client's environment names.
#pragma once

#include "process.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rig
{
class SoundServer
{
public:
    // Starts the server and waits until it answers, with the null sink as
    // default sink at full volume, not muted. Throws std::runtime_error (with
    // the server's log) when it does not come up within `timeout`.
    explicit SoundServer(int rate = 5996, int channels = 2, std::string sink = "skyhum",
                         Milliseconds timeout = 20s);
    ~SoundServer(); // stops the server
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // `base` with what a client needs to reach this server and nothing else:
    // PULSE_SERVER, XDG_RUNTIME_DIR and HOME (where ALSA looks for .asoundrc
    // and PulseAudio for its cookie) point into the server's folders;
    // PULSE_SINK and PULSE_SOURCE are removed.
    Environment clientEnvironment(Environment base = currentEnvironment()) const;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    const std::string& sink() const { return sink_; }
    std::string log() const;

    // Kills the server (SIGKILL, by its PID), as a crash would, and waits
    // until it has gone: its clients lose their connection mid-stream.
    void kill();
    // Starts it again on the same socket and folders, so that clients of
    // clientEnvironment() find it where it was; waits until it answers.
    void restart(Milliseconds timeout = 20s);

    // Runs pactl against this server; throws when it fails.
    std::string pactl(const std::vector<std::string>& arguments) const;

private:
    void start(Milliseconds timeout);

    int rate_;
    int channels_;
    std::string sink_;
    TempDir folder_;
    std::filesystem::path home_;
    std::filesystem::path runtime_;
    std::unique_ptr<Process> daemon_;
};

// Records the sink's monitor (parec) into a raw float32 file from
// construction on. The sink plays silence while no client plays, so the
// recording runs continuously in real time.
class Recorder
{
public:
    // Returns once the first frames have arrived; throws when none arrive
    // within `timeout`. `latency` is what the recorder asks of the server:
    // a frame reaches the file at most about that long after it played.
    explicit Recorder(const SoundServer& server, Milliseconds timeout = 10s, Milliseconds latency = 50ms);
    ~Recorder(); // stops parec
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The interleaved samples recorded so far, whole frames only.
    std::vector<float> samples() const;
    // The same from frame `first` on, without reading what comes before.
    std::vector<float> samplesFrom(std::size_t first) const;
    std::size_t frames() const;
    int channels() const { return channels_; }
    // Waits until at least `count` frames have been recorded.
    bool waitForFrames(std::size_t count, Milliseconds timeout) const;
    // Ends the recording; samples() keeps returning what was recorded.
    void stop();

private:
    int channels_;
    TempDir folder_;
    std::filesystem::path file_;
    std::unique_ptr<Process> parec_;
};
} // namespace rig
