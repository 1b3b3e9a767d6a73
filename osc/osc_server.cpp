#include "osc_server.h"

#include "app/launch_options.h"
#include "printable_path.h"
#include "show_control.h"
#include "state_publisher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

juce::Slider* OscOmV_p = nullptr;
juce::Slider* OscInterpSlider_p = nullptr;

namespace
{
// Carries the latest value of each method from the server thread to the
// GUI thread, where the slider is set. Messages that arrive before the GUI
// thread gets round to it fold into one update with the latest value.
class SliderHandOver : private juce::AsyncUpdater
{
public:
    ~SliderHandOver() override { cancelPendingUpdate(); }

    // Server thread.
    void post(std::atomic<float>& value, std::atomic<bool>& pending, float received)
    {
        value.store(received, std::memory_order_relaxed);
        pending.store(true, std::memory_order_release);
        triggerAsyncUpdate();
    }

    std::atomic<float> interpValue{0.0f};
    std::atomic<bool> interpPending{false};
    std::atomic<float> configValue{0.0f};
    std::atomic<bool> configPending{false};

private:
    // GUI thread. The slider snaps the value to its step, limits it to its
    // range and notifies the panel asynchronously, as a hand move would.
    void handleAsyncUpdate() override
    {
        if (interpPending.exchange(false, std::memory_order_acquire) && OscInterpSlider_p != nullptr)
        {
            auto& slider = *OscInterpSlider_p;
            const double value = juce::jlimit(slider.getMinimum(), slider.getMaximum(),
                                              static_cast<double>(interpValue.load(std::memory_order_relaxed)));
            slider.setValue(value, juce::sendNotificationAsync);
        }
        if (configPending.exchange(false, std::memory_order_acquire) && OscOmV_p != nullptr)
        {
            auto& slider = *OscOmV_p;
            // Limited to the range before truncation, so that no float is
            // converted to an int it does not fit.
            const double limited = juce::jlimit(slider.getMinimum(), slider.getMaximum(),
                                                static_cast<double>(configValue.load(std::memory_order_relaxed)));
            slider.setValue(static_cast<double>(static_cast<int>(limited)), juce::sendNotificationAsync);
        }
    }
};

lo_server_thread server = nullptr;
std::unique_ptr<SliderHandOver> handOver;
skyhum::osc::ShowSurface surface;
std::unique_ptr<skyhum::osc::StatePublisher> publisher;
std::unique_ptr<skyhum::osc::ShowControl> showControl;

// A server that receives only on one address of this machine. liblo (0.31)
// always binds every interface, so the server is made on a port of the
// system's choosing and its socket then replaced, before its thread starts,
// by one bound to the address. Returns null with the reason in `error`.
lo_server_thread newServerOn(const std::string& address, int port, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int failed = getaddrinfo(address.c_str(), service.c_str(), &hints, &found); failed != 0)
    {
        error = gai_strerror(failed);
        return nullptr;
    }
    const int socketFd = socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0 || bind(socketFd, found->ai_addr, found->ai_addrlen) != 0)
    {
        error = std::strerror(errno);
        if (socketFd >= 0)
            close(socketFd);
        freeaddrinfo(found);
        return nullptr;
    }
    freeaddrinfo(found);
    lo_server_thread thread = lo_server_thread_new("0", osc_error);
    if (thread == nullptr)
    {
        error = "liblo cannot make a server";
        close(socketFd);
        return nullptr;
    }
    const int serverFd = lo_server_get_socket_fd(lo_server_thread_get_server(thread));
    if (dup3(socketFd, serverFd, O_CLOEXEC) < 0)
    {
        error = std::strerror(errno);
        close(socketFd);
        lo_server_thread_free(thread);
        return nullptr;
    }
    close(socketFd);
    return thread;
}

float firstFloat(lo_arg** argv)
{
    return argv[0]->f;
}
} // namespace

void osc_set_surface(const skyhum::osc::ShowSurface& panelSurface)
{
    surface = panelSurface;
}

void osc_init()
{
    handOver = std::make_unique<SliderHandOver>();
    const auto& options = skyhum::app::launchOptions();
    if (options.oscListen.empty())
    {
        // Every interface, as the remote control has always listened.
        const std::string port = std::to_string(options.oscPort);
        server = lo_server_thread_new(port.c_str(), osc_error);
        if (server == nullptr)
        {
            std::fprintf(stderr, "skyhum: cannot listen on UDP port %s: remote control is off\n", port.c_str());
            return;
        }
    }
    else
    {
        std::string error;
        server = newServerOn(options.oscListen, options.oscPort, error);
        if (server == nullptr)
        {
            std::fprintf(stderr, "skyhum: cannot listen on UDP %s port %d: %s: remote control is off\n",
                         options.oscListen.c_str(), options.oscPort, error.c_str());
            return;
        }
    }
    lo_server_thread_add_method(server, "omegaB_DM", "fsf", osc_interp_handler, nullptr);
    lo_server_thread_add_method(server, "omegaVac", "fsf", osc_file_handler, nullptr);
    // The same two for tools that put a slash before every address, with
    // the one value they use.
    lo_server_thread_add_method(server, "/omegaB_DM", "f", osc_interp_handler, nullptr);
    lo_server_thread_add_method(server, "/omegaVac", "f", osc_file_handler, nullptr);

    publisher = std::make_unique<skyhum::osc::StatePublisher>(
        std::make_unique<skyhum::osc::ServerOutput>(lo_server_thread_get_server(server)));
    showControl = std::make_unique<skyhum::osc::ShowControl>(surface, *publisher);
    showControl->addMethods(server);
    lo_server_thread_start(server);
}

void osc_state_changed()
{
    if (showControl != nullptr)
        showControl->stateChanged();
}

void osc_shutdown()
{
    if (server != nullptr)
    {
        // No handler runs after this; the publisher still sends through the
        // server's socket, so it goes before the server is freed.
        lo_server_thread_stop(server);
        publisher = nullptr;
        lo_server_thread_free(server);
        server = nullptr;
    }
    showControl = nullptr;
    publisher = nullptr;
    handOver = nullptr;
    surface = {};
}

void osc_error(int num, const char* msg, const char* where)
{
    // The location is often the path of a packet from outside: printed
    // escaped and cut, so that no sender can write to the terminal.
    const std::string location = where != nullptr ? skyhum::osc::printablePath(where) : "(none)";
    std::printf("liblo server error %d in path %s: %s\n", num, location.c_str(), msg != nullptr ? msg : "");
    std::fflush(stdout);
}

int osc_interp_handler(const char* path, const char*, lo_arg** argv, int, lo_message, void*)
{
    const float value = firstFloat(argv);
    std::printf("%s <- f:%f \n\n", path, static_cast<double>(value));
    // A value that is not a number has no place on the slider.
    if (!std::isnan(value))
        handOver->post(handOver->interpValue, handOver->interpPending, value);
    std::fflush(stdout);
    return 0;
}

int osc_file_handler(const char* path, const char*, lo_arg** argv, int, lo_message, void*)
{
    const float value = firstFloat(argv);
    std::printf("%s <- f:%f \n\n", path, static_cast<double>(value));
    if (!std::isnan(value))
        handOver->post(handOver->configValue, handOver->configPending, value);
    std::fflush(stdout);
    return 0;
}
