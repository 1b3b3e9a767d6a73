// skyhum-render writing a one-minute movie (1280 x 720, 30 frames a second,
// a sweep through three configurations, H.264 and AAC), timed on the wall
// clock as a user waits for it. Counter `over_duration`: the render's time
// divided by the movie's; the target is at most 0.5 on two cores.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
constexpr double movieSeconds = 60.0;

void MovieOfOneMinute(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() / ("skyhum-movie-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "cues.txt") << "0 1 0 0.5\n30 5 2 0.8\n60 3 1 0.5\n";
    std::vector<std::string> words{SKYHUM_RENDER_EXE, "--sweep", (folder / "cues.txt").string(),
                                   (folder / "talk.mp4").string()};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    double worst = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        int status = -1;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("skyhum-render failed");
            break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
    }
    state.counters["over_duration"] = worst / movieSeconds;
    std::filesystem::remove_all(folder);
}
BENCHMARK(MovieOfOneMinute)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
