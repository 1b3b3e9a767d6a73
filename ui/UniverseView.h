// The universe view: one universe played on its own, turned with seven
// knobs, one for each of the emulator's parameters (from the table of
// knobs: symbol, words, value and unit, the box's ends), beside the spectrum
// being heard (its axis named as every picture of it names it), with the
// master volume, Play and Stop, whether the sound plays, and the panel's
// status line under them. It takes the panel's
// place and size in the window, so that the window stays where it is. Like
// the panel it holds no value of its own: it shows where the controls stand
// and forwards what a hand does to its core::ShowTarget. The knob the keys
// turn is ringed, from the start, since the keys are how most people turn
// a knob by a step.
#pragma once

#include "core/control_state.h"
#include "core/show_target.h"
#include "ui/panel_display.h"
#include "ui/status_line.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class HeardSpectrumView;

class UniverseView : public juce::Component,
                     public skyhum::ui::PanelDisplay,
                     private juce::Slider::Listener,
                     private juce::Button::Listener
{
public:
    UniverseView();
    ~UniverseView() override;

    // Where the user's moves go; null: nowhere.
    void setTarget(skyhum::core::ShowTarget* target) { target_ = target; }

    // PanelDisplay. Where the controls stand: the knobs (while a universe
    // plays) and the master volume move there without telling anyone. A
    // knob is shown the value as it is, off its grid too.
    void showControls(const skyhum::core::ControlState& state) override;
    // The half-complex spectrum of the loop just made.
    void showSpectrum(const double* spectrum) override;
    // The status line, as the panel has it.
    void showLoading() override;
    void showReady() override;
    void showWarning(const std::string& warning) override;
    void showNoAudioOutput() override;
    void showRefused(const std::string& message) override;
    void showPlayStarted(bool started) override;
    // "Playing" or "Stopped" beside Play and Stop.
    void showPlaying(bool playing) override;
    // The view has no model sliders to label.
    void showModelLabels(const std::string&, const std::string&) override {}

    // The knob the arrows turn.
    std::size_t chosenKnob() const { return chosen_; }

    // Tab's move: the next knob (or, backwards, the one before) is the one
    // the keys turn.
    void chooseNextKnob(bool forward);
    // An arrow's turn of the chosen knob to the next point of its grid that
    // way (with `fine`, of a tenth of its step).
    void turnChosenKnob(int direction, bool fine);
    // Gives the chosen knob the keyboard focus, once the view is on screen.
    void focusChosenKnob();

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    // A rotary slider over one knob's range that puts what the mouse does
    // on the knob's grid and nothing else: a drag lets go on a point of it,
    // a wheel's notch moves one step, and a value shown stays as it is (its
    // own snapping is off).
    class Knob : public juce::Slider
    {
    public:
        Knob();
        void turns(std::size_t knob);
        std::size_t knob() const { return knob_; }
        // Called when a hand takes this knob: a click, or the focus.
        std::function<void()> onChosen;

        double snapValue(double attemptedValue, DragMode dragMode) override;
        void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
        void mouseDown(const juce::MouseEvent& event) override;
        void focusGained(FocusChangeType cause) override;

    private:
        std::size_t knob_ = 0;
        // The framework sends some wheel events twice.
        juce::Time lastWheel_;
    };

    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void choose(std::size_t knob);
    void showStatus();
    // Where a knob's cell lies: its knob, its value and its words.
    juce::Rectangle<int> cellOf(std::size_t cell) const;

    skyhum::core::ShowTarget* target_ = nullptr;
    // The universe the knobs show; the default point until one is shown.
    skyhum::core::UniversePoint shown_;
    std::size_t chosen_ = 0;

    std::array<Knob, skyhum::core::lambdaCdmKnobCount> knobs;
    juce::Slider master;
    juce::TextButton playButton{"Play"};
    juce::TextButton stopButton{"Stop"};
    juce::Label transportText;
    juce::Label statusText;
    skyhum::ui::StatusLine status_;
    std::unique_ptr<HeardSpectrumView> spectrumView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UniverseView)
};
