#include "loop_match.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace rig
{
namespace
{
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool silent(const float* frame, int channels)
{
    for (int c = 0; c < channels; c++)
        if (frame[c] != 0.0f)
            return false;
    return true;
}

// Frames compared to confirm a candidate position, and how many of them
// must agree.
constexpr std::size_t confirmFrames = 64;

// Where in the loop the run starts: the first frames (up to `searchFrames`
// of them) are tried in turn, each against every loop position holding its
// value, until one position is confirmed by the frames that follow.
int locate(const float* run, std::size_t frames, int channels, const std::vector<float>& expected,
           const std::unordered_multimap<std::uint32_t, int>& positions)
{
    const std::size_t length = expected.size();
    constexpr std::size_t searchFrames = 4096;
    // Every candidate is confirmed by the same number of frames, also near
    // the run's end.
    const std::size_t window = std::min(confirmFrames, frames);
    for (std::size_t o = 0; o + window <= frames && o < searchFrames; o++)
    {
        const float value = run[o * channels];
        if (value == 0.0f)
            continue;
        int best = -1;
        std::size_t bestScore = 0;
        const auto [from, to] = positions.equal_range(bitsOf(value));
        for (auto it = from; it != to; ++it)
        {
            std::size_t score = 0;
            for (std::size_t i = 0; i < window; i++)
                if (run[(o + i) * channels] == expected[(static_cast<std::size_t>(it->second) + i) % length])
                    score++;
            if (score > bestScore)
            {
                bestScore = score;
                best = it->second;
            }
        }
        if (best >= 0 && bestScore * 10 >= window * 9)
            return loopPosition(best, -static_cast<long long>(o), length);
    }
    return -1;
}
} // namespace

int loopPosition(long long from, long long steps, std::size_t length)
{
    const auto n = static_cast<long long>(length);
    return static_cast<int>(((from + steps) % n + n) % n);
}

int LoopRun::loopEnd() const
{
    return loopStart < 0 ? -1
                         : loopPosition(loopStart, static_cast<long long>(frames - droppedFrames), loopLength);
}

std::string LoopRun::describe() const
{
    std::string text = "run of " + std::to_string(frames) + " frames from recorded frame " +
                       std::to_string(firstFrame) + ", loop positions " + std::to_string(loopStart) + ".." +
                       std::to_string(loopEnd()) + " (exclusive), " + std::to_string(mismatches) +
                       " mismatching samples, " + std::to_string(unequalFrames) + " frames with unequal channels";
    if (dropouts > 0)
        text += "; " + std::to_string(dropouts) + " dropouts (" + std::to_string(droppedFrames) +
                " silent frames) after which the loop resumed where it paused";
    return text;
}

std::vector<LoopRun> findLoopRuns(const std::vector<float>& interleaved, int channels,
                                  const std::vector<double>& loop, double gain, std::size_t minimumGap)
{
    std::vector<LoopRun> runs;
    if (channels < 1 || loop.empty())
        return runs;
    const auto ch = static_cast<std::size_t>(channels);
    const std::size_t length = loop.size();
    const std::size_t totalFrames = interleaved.size() / ch;
    const float* data = interleaved.data();
    minimumGap = std::max<std::size_t>(minimumGap, 1);

    std::vector<float> expected(length);
    std::unordered_multimap<std::uint32_t, int> positions;
    for (std::size_t p = 0; p < length; p++)
    {
        expected[p] = static_cast<float>(gain * loop[p]);
        positions.emplace(bitsOf(expected[p]), static_cast<int>(p));
    }

    // Whether frame g holds the loop at `position` on every channel.
    auto holds = [&](std::size_t g, std::size_t position) {
        const std::uint32_t want = bitsOf(expected[position % length]);
        for (std::size_t c = 0; c < ch; c++)
            if (bitsOf(data[g * ch + c]) != want)
                return false;
        return true;
    };
    // Whether most of the frames from g on hold the loop from `position` on.
    auto mostlyHolds = [&](std::size_t g, std::size_t position) {
        const std::size_t window = std::min(confirmFrames, totalFrames - g);
        std::size_t agree = 0;
        for (std::size_t i = 0; i < window; i++)
            agree += holds(g + i, position + i);
        return agree * 10 >= window * 9; // true at the recording's end
    };

    std::size_t f = 0;
    while (f < totalFrames)
    {
        if (silent(data + f * ch, channels))
        {
            f++;
            continue;
        }
        LoopRun run;
        run.firstFrame = f;
        run.loopLength = length;
        run.loopStart = locate(data + f * ch, totalFrames - f, channels, expected, positions);
        const bool located = run.loopStart >= 0;
        const auto start = static_cast<std::size_t>(std::max(run.loopStart, 0));

        // Stretches of silence [from, to) that were dropouts.
        std::vector<std::pair<std::size_t, std::size_t>> pauses;
        std::size_t paused = 0; // frames of those pauses so far
        auto positionOf = [&](std::size_t g) { return start + (g - f) - paused; };

        // The run goes on through silences shorter than minimumGap, through
        // dropouts, and through single faults; it ends at a long silence
        // after which the loop does not resume where it paused, or where the
        // recording leaves the loop for good: a sounding frame off the loop
        // is a fault of the run when most of the frames after it are back on
        // the loop, and the start of the next run otherwise.
        std::size_t last = f;
        std::size_t g = f + 1;
        while (g < totalFrames)
        {
            if (silent(data + g * ch, channels))
            {
                std::size_t resume = g;
                while (resume < totalFrames && silent(data + resume * ch, channels))
                    resume++;
                if (resume == totalFrames)
                    break;
                if (located && mostlyHolds(resume, positionOf(last) + 1))
                {
                    pauses.emplace_back(last + 1, resume);
                    paused += resume - (last + 1);
                    run.dropouts++;
                    g = resume;
                    continue;
                }
                if (resume - g >= minimumGap)
                    break;
                g = resume;
                continue;
            }
            if (located && !holds(g, positionOf(g)) && !mostlyHolds(g + 1, positionOf(g) + 1))
                break;
            last = g;
            g++;
        }
        run.frames = last - f + 1;
        run.droppedFrames = paused;

        // Mismatches and unequal channels, with the pauses left out.
        auto pause = pauses.begin();
        std::size_t skipped = 0;
        for (std::size_t h = f; h <= last; h++)
        {
            if (pause != pauses.end() && h == pause->first)
            {
                skipped += pause->second - pause->first;
                h = pause->second - 1;
                ++pause;
                continue;
            }
            const float* frame = data + h * ch;
            for (std::size_t c = 1; c < ch; c++)
                if (bitsOf(frame[c]) != bitsOf(frame[0]))
                {
                    run.unequalFrames++;
                    break;
                }
            if (!located)
            {
                run.mismatches += ch;
                continue;
            }
            const std::uint32_t want = bitsOf(expected[(start + (h - f) - skipped) % length]);
            for (std::size_t c = 0; c < ch; c++)
                if (bitsOf(frame[c]) != want)
                    run.mismatches++;
        }
        runs.push_back(run);
        f = last + 1;
    }
    return runs;
}
} // namespace rig
