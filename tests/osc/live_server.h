// A server as the program runs it, for the remote control's tests: on
// 127.0.0.1 at a port of the system's choosing, driving a stand-in for the
// panel (its sliders' ranges and steps) delivered on a thread of its own, as
// the GUI thread is.
#pragma once

#include "osc/osc_server.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

namespace skyhum::osc_test
{
using core::Control;
using osc::OscServer;
using core::ShowState;
using core::ShowTarget;

// A control as the panel's slider holds it: limited to its range, then
// snapped to the nearest step counted from the minimum.
struct SliderModel
{
    double minimum, maximum, step, value;

    void set(double v)
    {
        v = std::clamp(v, minimum, maximum);
        v = minimum + step * std::floor((v - minimum) / step + 0.5);
        value = std::clamp(v, minimum, maximum);
    }
};

// The panel's controls with their ranges and steps.
struct PanelModel
{
    SliderModel master{0.0, 1.0, 0.01, 0.5};
    SliderModel config{1.0, 5.0, 1.0, 1.0};
    SliderModel position{0.0, 2.0, 0.001, 0.0};
    SliderModel peakWidth{0.01, 1.0, 0.0001, 0.7};
    SliderModel bandLow{40.0, 2999.0, 1.0, 40.0};
    SliderModel bandHigh{40.0, 2999.0, 1.0, 2999.0};
    bool playing = false;

    SliderModel& slider(Control control)
    {
        switch (control)
        {
        case Control::Master:
            return master;
        case Control::Configuration:
            return config;
        case Control::Position:
            return position;
        case Control::PeakWidth:
        case Control::Band:
        case Control::Crossfade:
            break;
        }
        return peakWidth;
    }

    ShowState state() const
    {
        const auto f = [](const SliderModel& s) { return static_cast<float>(s.value); };
        return {playing, f(master), f(config), f(position), f(peakWidth), f(bandLow), f(bandHigh), "CMB_Data", {}};
    }
};

// Stands in for the panel. Used on the delivery thread; the test reads it
// once the replies it waits for show the delivery thread is done.
class FakePanel : public ShowTarget
{
public:
    // What the panel's listeners do after every change: tell the server.
    std::function<void()> changed;

    void setValue(Control control, double value) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            model_.slider(control).set(value);
            calls_.push_back(nameOf(control));
        }
        changed();
    }
    void setBand(double low, double high) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            model_.bandLow.set(low);
            model_.bandHigh.set(high);
        }
        changed();
    }
    void play() override { setPlaying(true); }
    void stop() override { setPlaying(false); }
    ShowState state() const override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return model_.state();
    }
    // What the panel was asked to do, in order: "master", "config",
    // "position", "peakwidth", "play", "stop".
    std::vector<std::string> calls() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    static const char* nameOf(Control control)
    {
        switch (control)
        {
        case Control::Master:
            return "master";
        case Control::Configuration:
            return "config";
        case Control::Position:
            return "position";
        case Control::PeakWidth:
        case Control::Band:
        case Control::Crossfade:
            break;
        }
        return "peakwidth";
    }

    void setPlaying(bool playing)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            model_.playing = playing;
            calls_.push_back(playing ? "play" : "stop");
        }
        changed();
    }

    mutable std::mutex mutex_;
    PanelModel model_;
    std::vector<std::string> calls_;
};

// The program's GUI thread as the server sees it: woken by the server, it
// calls deliver().
class DeliveryThread
{
public:
    ~DeliveryThread() { stop(); }

    void start(std::function<void()> deliver)
    {
        thread_ = std::thread([this, deliver = std::move(deliver)] {
            std::unique_lock<std::mutex> lock(mutex_);
            for (;;)
            {
                woken_.wait(lock, [this] { return wake_ || stopping_; });
                if (stopping_)
                    return;
                wake_ = false;
                lock.unlock();
                deliver();
                lock.lock();
            }
        });
    }
    void wake()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            wake_ = true;
        }
        woken_.notify_one();
    }
    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        woken_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool wake_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// A server on 127.0.0.1 at a port of the system's choosing, driving a fake
// panel on its own delivery thread.
struct LiveServer
{
    FakePanel panel;
    DeliveryThread gui;
    OscServer server{0, "127.0.0.1", panel, [this] { gui.wake(); }};

    // `changeTakes`: how long the delivery thread works on each change, as
    // the program's engine does; none by default.
    explicit LiveServer(std::chrono::milliseconds changeTakes = std::chrono::milliseconds(0))
    {
        // Set before the delivery thread starts, which reads it from then on.
        panel.changed = [this, changeTakes] {
            server.stateChanged();
            if (changeTakes.count() > 0)
                std::this_thread::sleep_for(changeTakes);
        };
        gui.start([this] { server.deliver(); });
    }
    // The delivery thread stops before the server goes.
    ~LiveServer() { gui.stop(); }
};
} // namespace skyhum::osc_test
