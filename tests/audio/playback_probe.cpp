// Plays the program's start-up loop through the real playback stream, without
// a window: the engine calls of the program's start-up in the same order,
// then Play and Stop as the buttons do.
//
//   skyhum_playback_probe SECONDS...
//   skyhum_playback_probe --until-lost GO_FILE
//
// For each SECONDS: starts playback, waits that long, stops, and prints
// "stopped at P" where P is the play position after the stop. Prints
// "playback did not start" and exits with 2 when a stream cannot be started.
//
// With --until-lost: starts playback and watches the output as the window
// does, until it is lost (printing "output lost"); then waits for GO_FILE
// to exist, starts again (printing "playing again") and plays for a second.
#include "audio/audio_output.h"
#include "core/engine_catch_up.h"
#include "core/startup.h"

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s SECONDS...\n", argv[0]);
        return 1;
    }

    namespace core = skyhum::core;
    auto output = std::make_unique<skyhum::audio::AudioOutput>();
    auto state = std::make_unique<skyhum::audio::PlaybackState>();
    std::optional<skyhum::engine::Engine> engine;
    state->playNext([&engine](skyhum::engine::PlayedLoop& loop) {
        engine.emplace(core::startEngine(core::readSetToPlay({}), loop, stdout));
    });
    // What the first notifications of the message loop do.
    state->gain = 0.5f;
    state->playNext([&engine](skyhum::engine::PlayedLoop& loop) {
        core::applyControls(*engine, core::ControlState{}, loop);
    });

    using namespace std::chrono_literals;
    if (std::string(argv[1]) == "--until-lost" && argc == 3)
    {
        if (!output->start(*state))
            return 2;
        std::cout << "playing" << std::endl;
        while (!output->outputLost())
            std::this_thread::sleep_for(50ms);
        std::cout << "output lost" << std::endl;
        while (!std::filesystem::exists(argv[2]))
            std::this_thread::sleep_for(50ms);
        if (!output->start(*state))
            return 2;
        std::cout << "playing again" << std::endl;
        std::this_thread::sleep_for(1s);
        output->stop();
        return 0;
    }

    int status = 0;
    for (int i = 1; i < argc; i++)
    {
        if (!output->start(*state))
        {
            std::cout << "playback did not start" << std::endl;
            status = 2;
            break;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[i])));
        output->stop();
        std::cout << "stopped at " << state->position << std::endl;
    }
    return status;
}
