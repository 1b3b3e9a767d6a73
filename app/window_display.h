// What the program shows, brought to both of the window's views: the panel,
// which shows everything as it always has, and the universe view, which
// shows the knobs, the master volume and the spectrum. Whether a universe
// plays on its own is read from the controls each time they are shown, so
// that the window follows however one starts or ends: the U key, the
// command line, a point or a set loaded over the network, a folder dropped.
#pragma once

#include "ui/UniverseView.h"
#include "ui/panel_display.h"

#include <functional>
#include <string>
#include <utility>

namespace skyhum::app
{
class WindowDisplay : public ui::PanelDisplay
{
public:
    // `universePlays` hears each change of whether a universe plays alone.
    WindowDisplay(ui::PanelDisplay& panel, UniverseView& universe, std::function<void(bool)> universePlays)
        : panel_(panel), universe_(universe), universePlays_(std::move(universePlays))
    {
    }

    void showLoading() override { panel_.showLoading(); }
    void showReady() override { panel_.showReady(); }
    void showWarning(const std::string& warning) override { panel_.showWarning(warning); }
    void showNoAudioOutput() override { panel_.showNoAudioOutput(); }
    void showRefused(const std::string& message) override { panel_.showRefused(message); }
    void showModelLabels(const std::string& configuration, const std::string& position) override
    {
        panel_.showModelLabels(configuration, position);
    }
    void showPlayStarted(bool started) override { panel_.showPlayStarted(started); }
    void showSpectrum(const double* spectrum) override;
    void showControls(const core::ControlState& state) override;

private:
    ui::PanelDisplay& panel_;
    UniverseView& universe_;
    std::function<void(bool)> universePlays_;
    bool playing_ = false;
};
} // namespace skyhum::app
