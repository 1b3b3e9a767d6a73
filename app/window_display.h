// What the program shows, brought to both of the window's views: the panel,
// which shows everything as it always has, and the universe view, which
// shows the knobs, the master volume, the spectrum, the status line and
// whether the sound plays. Whether a universe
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

    void showLoading() override { both(&PanelDisplay::showLoading); }
    void showReady() override { both(&PanelDisplay::showReady); }
    void showWarning(const std::string& warning) override { both(&PanelDisplay::showWarning, warning); }
    void showNoAudioOutput() override { both(&PanelDisplay::showNoAudioOutput); }
    void showRefused(const std::string& message) override { both(&PanelDisplay::showRefused, message); }
    void showModelLabels(const std::string& configuration, const std::string& position) override
    {
        panel_.showModelLabels(configuration, position);
    }
    void showPlayStarted(bool started) override { both(&PanelDisplay::showPlayStarted, started); }
    void showPlaying(bool playing) override { both(&PanelDisplay::showPlaying, playing); }
    void showSpectrum(const double* spectrum) override;
    void showControls(const core::ControlState& state) override;

private:
    // The status and whether the sound plays go to both views, so that the
    // one shown after a switch says what the other said.
    template <typename Show, typename... Arguments>
    void both(Show show, const Arguments&... arguments)
    {
        (panel_.*show)(arguments...);
        (static_cast<ui::PanelDisplay&>(universe_).*show)(arguments...);
    }

    ui::PanelDisplay& panel_;
    UniverseView& universe_;
    std::function<void(bool)> universePlays_;
    bool playing_ = false;
};
} // namespace skyhum::app
