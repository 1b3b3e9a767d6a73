#include "osc_server.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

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

float firstFloat(lo_arg** argv)
{
    return argv[0]->f;
}
} // namespace

void osc_init()
{
    handOver = std::make_unique<SliderHandOver>();
    server = lo_server_thread_new("7770", osc_error);
    if (server == nullptr)
    {
        std::fprintf(stderr, "skyhum: cannot listen on UDP port 7770: remote control is off\n");
        return;
    }
    lo_server_thread_add_method(server, "omegaB_DM", "fsf", osc_interp_handler, nullptr);
    lo_server_thread_add_method(server, "omegaVac", "fsf", osc_file_handler, nullptr);
    lo_server_thread_start(server);
}

void osc_shutdown()
{
    if (server != nullptr)
    {
        lo_server_thread_free(server); // stops the thread and waits for it
        server = nullptr;
    }
    handOver = nullptr;
}

void osc_error(int num, const char* msg, const char* where)
{
    std::printf("liblo server error %d in path %s: %s\n", num, where != nullptr ? where : "(none)",
                msg != nullptr ? msg : "");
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
