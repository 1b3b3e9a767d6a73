// How far a long render has come, on one line of a terminal: "42% done,
// 12 s left", rewritten in place. Silent when the stream is not a terminal,
// so that scripts and logs stay clean, and for renders that end within a
// second.
#pragma once

#include <chrono>

namespace skyhum::render
{
class ProgressLine
{
public:
    explicit ProgressLine(int fd);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `done` of the work, 0..1.
    void update(double done);
    // Ends the line, when one was shown.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    void show(const char* text);

    int fd_;
    bool terminal_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point lastShown_;
};
} // namespace skyhum::render
