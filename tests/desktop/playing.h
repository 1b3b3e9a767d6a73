// Listening to the test sound server: what a stretch of playing sounded like
// and whether it is a given loop.
#pragma once

#include "rig/rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The private sound server the program plays into; each test program that
// listens says which (the desktop's, or one of its own).
rig::SoundServer& testSoundServer();

// Records the test sound server for `time`.
std::vector<float> record(rig::Milliseconds time);
// Records the test sound server until it holds `frames` frames (waiting no
// longer than a loaded machine needs): a condition, not a time.
std::vector<float> recordFrames(std::size_t frames);

// Records until the sound has been `loop` at `gain`, sample for sample, for
// a whole second up to the latest frame: what the output still held from
// before a change (up to half a second) has then played out. Gives up,
// explaining what it heard, after `timeout`.
::testing::AssertionResult comesToPlay(const std::vector<double>& loop, double gain,
                                       rig::Milliseconds timeout = std::chrono::seconds(30));

// One channel of the stereo file skyhum-render writes with `options`.
std::vector<double> renderedLoop(const std::vector<std::string>& options);

// The gain the program applies for a volume-slider value: the slider's value
// narrowed to a float, widened back for the product.
double gainOf(double sliderValue);

// Whether the recording is one unbroken stretch of `loop` played at `gain`,
// sample for sample, at least `minimumFrames` long. Explains itself when not.
::testing::AssertionResult playsLoop(const std::vector<float>& recording, const std::vector<double>& loop, double gain,
                                     std::size_t minimumFrames = 3000);
