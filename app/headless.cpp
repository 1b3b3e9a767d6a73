// The headless loop: one thread that waits on a signal descriptor and an
// event descriptor, and does on them what the toolkit's message thread does
// for the window: the remote control's messages, another set made ready,
// and a watch on the audio output.
#include "headless.h"

#include "ui/panel_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace skyhum::app
{
namespace
{
// There is nothing to show; the program's status lines reach the terminal
// through its own messages.
class NoPanel : public ui::PanelDisplay
{
public:
    void showLoading() override {}
    void showReady() override {}
    void showWarning(const std::string&) override {}
    void showNoAudioOutput() override {}
    void showRefused(const std::string&) override {}
    void showSpectrum(const double*) override {}
    void showModelLabels(const std::string&, const std::string&) override {}
    void showControls(const core::ControlState&) override {}
    void showPlayStarted(bool) override {}
};

// A descriptor, closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd, const char* what) : fd_(fd)
    {
        if (fd_ < 0)
            throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    }
    ~Descriptor() { close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

sigset_t quitSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

// Any thread: wakes the loop. An eventfd counts wakes, so none is lost.
void wake(int events)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(events, &one, sizeof one);
}

void drain(int events)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(events, &count, sizeof count);
}
} // namespace

int runHeadless(const ProgramOptions& options, std::optional<data::DataSet> userSet)
{
    // Blocked before any thread starts, so that every thread inherits the
    // mask and the signals wait for the descriptor.
    const sigset_t signals = quitSignals();
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0)
        throw std::runtime_error("cannot block the quit signals");
    const Descriptor quit(signalfd(-1, &signals, SFD_CLOEXEC), "signalfd");
    const Descriptor events(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), "eventfd");

    NoPanel panel;
    Program program(panel, options, std::move(userSet), [fd = events.fd()] { wake(fd); },
                    [fd = events.fd()] { wake(fd); });
    for (;;)
    {
        pollfd waits[2] = {{quit.fd(), POLLIN, 0}, {events.fd(), POLLIN, 0}};
        const int ready = poll(waits, 2, Program::audioOutputWatchMilliseconds);
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        if ((waits[0].revents & POLLIN) != 0)
            break;
        if ((waits[1].revents & POLLIN) != 0)
            drain(events.fd());
        // Cheap when nothing waits: each looks and returns.
        program.deliverRemoteControl();
        program.deliverLoadedSet();
        program.watchAudioOutput();
    }
    return 0;
}
} // namespace skyhum::app
