#include "quit_signals.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace
{
// The handler only writes one byte into a pipe (write is async-signal-safe);
// the message loop polls the other end. The pipe lives as long as the
// process, so a late signal never writes to a descriptor reused elsewhere.
int pipeEnds[2] = {-1, -1};

extern "C" void noteQuitSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // When the pipe is full a request is pending already.
    [[maybe_unused]] const ssize_t ignored = write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void drain(int fd)
{
    char bytes[64];
    while (read(fd, bytes, sizeof bytes) > 0)
    {
    }
}
} // namespace

QuitSignals::QuitSignals()
{
    if (pipeEnds[0] < 0 && pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback(pipeEnds[0], [](int fd) {
        drain(fd);
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
    });

    // This replaces the framework's own SIGINT handler, which quits without
    // asking the application.
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
    {
        struct sigaction action{};
        action.sa_handler = noteQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] >= 0)
        juce::LinuxEventLoop::unregisterFdCallback(pipeEnds[0]);
}
