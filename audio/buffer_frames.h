// How many frames each buffer of the audio output holds: the command line
// checks --buffer-frames against these, and a rendered sweep moves its
// controls once per buffer of the default size.
#pragma once

namespace skyhum::audio
{
// Frames per buffer, unless the user asks for fewer (--buffer-frames). Also
// a rendered sweep's block (tools/sweep_clock.h): one number, not two.
constexpr unsigned long framesPerBuffer = 1024;
constexpr unsigned long fewestFramesPerBuffer = 64;
} // namespace skyhum::audio
