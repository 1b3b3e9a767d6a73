// Plays the program's start-up loop through the real playback stream, without
// a window: the engine calls of the program's start-up in the same order,
// then Play and Stop as the buttons do.
//
//   skyhum_playback_probe SECONDS...
//
// For each SECONDS: starts playback, waits that long, stops, and prints
// "stopped at P" where P is the play position after the stop. Prints
// "playback did not start" and exits with 2 when a stream cannot be started.
#include "audio/playback.h"
#include "engine/engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s SECONDS...\n", argv[0]);
        return 1;
    }

    audioSetup();
    fftwSetup();
    readAllFilesCMBFAST();
    findPeaks();
    soundInterp(1, 0.0f);
    modFFT();
    // What the first notifications of the message loop do.
    masterVolume = 0.5f;
    freq_HP = 40;
    freq_LP = 2999;
    modFFT();
    soundInterp(1, 0.0f);

    int status = 0;
    for (int i = 1; i < argc; i++)
    {
        if (!startPlayback())
        {
            std::cout << "playback did not start" << std::endl;
            status = 2;
            break;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[i])));
        stopPlayback();
        std::cout << "stopped at " << pbp << std::endl;
    }

    audioTeardown();
    fftwTeardown();
    return status;
}
