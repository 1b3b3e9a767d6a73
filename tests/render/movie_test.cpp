// Movies and pictures: what their streams say, that the movie's sound is the
// sweep's, that each frame shows the blend sounding at its time, that a
// picture's line is the one the program's view draws, and that they go to
// regular files only.
#include "movie_reader.h"
#include "render_harness.h"

#include "core/engine_catch_up.h"
#include "core/startup.h"
#include "engine/engine.h"
#include "ui/spectrum_figures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

extern char** environ;

using namespace render_test;

namespace
{
// Two seconds of configuration 3 from its first variant to its last.
constexpr const char* sweepCues = "0 3 0 0.5\n2 3 2 0.5\n";
constexpr double sweepSeconds = 2.0;

std::filesystem::path writeCues(const TempFolder& folder, const std::string& text = sweepCues)
{
    const auto file = folder / "cues.txt";
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Rows of a frame: the spectrum's panel, and the axis labels under it.
const skyhum::ui::PanelArea panel = skyhum::ui::spectrumFramePanel();
const int panelTop = static_cast<int>(panel.top);
const int panelBottom = static_cast<int>(panel.top + panel.height);
const int axisBottom = panelBottom + 45;

struct ContainerCase
{
    const char* extension;
    const char* soundCodec;
    const char* sampleFormat;
    int bits;
};

void PrintTo(const ContainerCase& c, std::ostream* os)
{
    *os << c.extension;
}

class MovieOfASweep : public ::testing::TestWithParam<ContainerCase>
{
};

TEST_P(MovieOfASweep, HasTheStreamsAndLength)
{
    const ContainerCase& c = GetParam();
    const TempFolder folder;
    const auto movie = folder / (std::string("sweep") + c.extension);
    const RunResult run = runRender({"--sweep", writeCues(folder).string(), movie.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "stderr is no terminal: no progress line, no encoder chatter";

    const MovieInfo info = probeMovie(movie);
    EXPECT_NEAR(info.seconds, sweepSeconds, 0.05);
    ASSERT_EQ(info.streams.size(), 2u);
    const StreamInfo& video = info.streams[0];
    EXPECT_EQ(video.codec, "h264");
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);
    EXPECT_EQ(video.framesPerSecond, 30.0);
    EXPECT_EQ(video.pixelFormat, "yuv420p");
    const StreamInfo& sound = info.streams[1];
    EXPECT_EQ(sound.codec, c.soundCodec);
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.sampleFormat, c.sampleFormat);
    if (c.bits != 0)
    {
        EXPECT_EQ(sound.bitsPerSample, c.bits);
    }
    EXPECT_EQ(decodePictures(movie).size(), static_cast<size_t>(sweepSeconds * 30));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"cues.txt", movie.filename().string()}));
}

INSTANTIATE_TEST_SUITE_P(Containers, MovieOfASweep,
                         ::testing::Values(ContainerCase{".mp4", "aac", "fltp", 0},
                                           ContainerCase{".mkv", "flac", "s32", 24}));

// Matroska's FLAC is lossless at 24 bits: its sound is the 48 kHz WAV of
// the same sweep, within one step of 24 bits.
TEST(MovieSound, MatroskaHoldsTheSweepsWav)
{
    const TempFolder folder;
    const auto cues = writeCues(folder).string();
    ASSERT_EQ(runRender({"--sweep", cues, (folder / "sweep.mkv").string()}).exitCode, 0);
    ASSERT_EQ(runRender({"--sweep", cues, "--rate", "48000", (folder / "sweep.wav").string()}).exitCode, 0);

    const WavContents wav = readWav(folder / "sweep.wav");
    ASSERT_EQ(wav.left.size(), static_cast<size_t>(sweepSeconds * 48000));
    const auto sound = decodeSound(folder / "sweep.mkv");
    ASSERT_EQ(sound.size(), 2u);
    for (int c = 0; c < 2; c++)
    {
        ASSERT_EQ(sound[static_cast<size_t>(c)].size(), wav.left.size()) << "channel " << c;
        double worst = 0.0;
        for (size_t t = 0; t < wav.left.size(); t++)
            worst = std::max(worst, std::fabs(static_cast<double>(sound[static_cast<size_t>(c)][t]) - wav.left[t]));
        EXPECT_LE(worst, 1e-6) << "channel " << c;
    }
}

// The 60 frames of the two-second movie that `sweep` writes, each end's
// spectrum panel nearer the picture `first` or `last` writes of its own
// moment than to the other's.
std::vector<GreyPicture> framesBetween(const TempFolder& folder, std::vector<std::string> sweep,
                                       std::vector<std::string> first, std::vector<std::string> last)
{
    sweep.push_back((folder / "sweep.mp4").string());
    first.push_back((folder / "first.png").string());
    last.push_back((folder / "last.png").string());
    for (const auto* arguments : {&sweep, &first, &last})
    {
        const RunResult run = runRender(*arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
    const auto frames = decodePictures(folder / "sweep.mp4");
    const auto firstPicture = decodePictures(folder / "first.png");
    const auto lastPicture = decodePictures(folder / "last.png");
    if (frames.size() != 60u || firstPicture.size() != 1u || lastPicture.size() != 1u)
    {
        ADD_FAILURE() << frames.size() << " frames, " << firstPicture.size() << " and " << lastPicture.size()
                      << " pictures";
        return {};
    }
    const double firstToFirst = meanDifference(frames.front(), firstPicture[0], panelTop, panelBottom);
    const double firstToLast = meanDifference(frames.front(), lastPicture[0], panelTop, panelBottom);
    const double lastToLast = meanDifference(frames.back(), lastPicture[0], panelTop, panelBottom);
    const double lastToFirst = meanDifference(frames.back(), firstPicture[0], panelTop, panelBottom);
    EXPECT_LT(firstToFirst, 0.5 * firstToLast);
    EXPECT_LT(lastToLast, 0.5 * lastToFirst);
    return frames;
}

// Frame n shows the blend of the block sounding at n / 30: the first frame
// is the picture of the first key, the last (n = 59, block 11, which starts
// at 1.8786 s) the picture at position 1.879. The two differ in the
// spectrum's panel, and not in the axis labels under it.
TEST(MovieFrames, ShowTheBlendSoundingAtTheirTime)
{
    const TempFolder folder;
    const auto frames = framesBetween(folder, {"--sweep", writeCues(folder).string()},
                                      {"--config", "3", "--position", "0"}, {"--config", "3", "--position", "1.879"});
    ASSERT_FALSE(frames.empty());
    EXPECT_GT(meanDifference(frames.front(), frames.back(), panelTop, panelBottom), 2.0);
    EXPECT_LT(meanDifference(frames.front(), frames.back(), panelBottom + 2, axisBottom), 0.5);
}

// A sweep of one universe's ω_b over two seconds: the first frame shows
// the spectrum of the first key's universe, the last (block 11, at
// 1.8786 s) that of ω_b = 0.016 + 0.013 x 1.8786 / 2. The caption's rows
// of values change with it, and a single universe's picture has the same
// rows as the frame of its moment.
TEST(MovieFrames, ShowTheUniverseAndItsValuesAtTheirTime)
{
    const TempFolder folder;
    const double lastOmegaB = 0.016 + 0.013 * (11.0 * 1024 / 5996) / 2.0;
    const auto cues = writeCues(folder, "0 omega_b=0.016\n2 omega_b=0.029\n");
    const auto frames = framesBetween(folder, {"--universe", "n_s=0.96", "--sweep", cues.string()},
                                      {"--universe", "omega_b=0.016 n_s=0.96"},
                                      {"--universe", "omega_b=" + std::to_string(lastOmegaB) + " n_s=0.96"});
    ASSERT_FALSE(frames.empty());

    // A few digits change in the caption, while the axis labels stay.
    const int captionTop = panelBottom + 76;
    const int captionBottom = captionTop + 110;
    EXPECT_GT(meanDifference(frames.front(), frames.back(), captionTop, captionBottom), 0.2);
    EXPECT_LT(meanDifference(frames.front(), frames.back(), panelBottom + 2, captionTop), 0.1);
    const double captionToItsPicture =
        meanDifference(frames.front(), decodePictures(folder / "first.png").at(0), captionTop, captionBottom);
    const double captionToTheLast =
        meanDifference(frames.front(), decodePictures(folder / "last.png").at(0), captionTop, captionBottom);
    // The same words differ by the codec's blur alone (about 0.4 here),
    // less than a few changed digits do (about 0.8); a caption of other
    // words differs by more than 2.
    EXPECT_LT(captionToItsPicture, captionToTheLast);
}

// The frame's line is the line of the program's view: the points of
// spectrumLine for the blend's spectrum, placed where the view's square of
// coordinates lies in the frame.
TEST(MovieFrames, DrawTheViewsLine)
{
    namespace engine = skyhum::engine;
    namespace ui = skyhum::ui;
    engine::PlayedLoop played;
    engine::Engine blender = skyhum::core::startEngine(skyhum::core::readSetToPlay({}), played, nullptr);
    skyhum::core::applyControls(blender, {2, 0.7f}, played);
    const ui::ScaledSpectrum spectrum = ui::scaledSpectrum(blender.blendSpectrum());
    const std::vector<ui::LinePoint> viewLine = ui::spectrumLine(spectrum);
    ASSERT_GT(viewLine.size(), 2000u);

    const ui::Figure frame =
        ui::spectrumFrame(spectrum, ui::Caption{"set", "configuration", {"a", "b", "c"}, 0.7, true, {}});
    const ui::Polyline* line = nullptr;
    for (const ui::Shape& shape : frame.shapes)
        if (const auto* polyline = std::get_if<ui::Polyline>(&shape))
            line = polyline;
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->points.size(), viewLine.size());
    EXPECT_NEAR(panel.width / panel.height, 500.0 / 200.0, 1e-6) << "the view's proportions";
    for (size_t i = 0; i < viewLine.size(); i++)
    {
        // Back into the view's coordinates: x 0..2, y -1..1.
        const double x = 2.0 * (line->points[i].x - panel.left) / panel.width;
        const double y = 1.0 - 2.0 * (line->points[i].y - panel.top) / panel.height;
        ASSERT_NEAR(x, viewLine[i].x, 1e-4) << "point " << i;
        ASSERT_NEAR(y, viewLine[i].y, 1e-4) << "point " << i;
    }
}

struct PictureCase
{
    const char* name;
    std::vector<std::string> options;
    const char* file;
    size_t lines; // spectra drawn
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class Picture : public ::testing::TestWithParam<PictureCase>
{
};

int countOf(const std::string& text, const std::string& word)
{
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        count++;
    return count;
}

// Each kind of picture at 1280 x 720: a PNG with its lines lit, an SVG
// with one polyline per spectrum drawn and the set's peaks marked.
TEST_P(Picture, IsDrawnWhole)
{
    const PictureCase& c = GetParam();
    const TempFolder folder;
    std::vector<std::string> arguments = c.options;
    arguments.push_back((folder / c.file).string());
    const RunResult run = runRender(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    if (std::filesystem::path(c.file).extension() == ".png")
    {
        const auto pictures = decodePictures(folder / c.file);
        ASSERT_EQ(pictures.size(), 1u);
        const GreyPicture& picture = pictures[0];
        EXPECT_EQ(picture.width, 1280);
        EXPECT_EQ(picture.height, 720);
        int lit = 0;
        for (int y = panelTop; y < panelBottom; y++)
            for (int x = 0; x < picture.width; x++)
                lit += picture.at(x, y) > 200 ? 1 : 0;
        EXPECT_GT(lit, 2000) << "the panel shows no line";
        return;
    }
    std::ifstream in(folder / c.file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    EXPECT_NE(svg.find("width=\"1280\" height=\"720\""), std::string::npos);
    EXPECT_EQ(static_cast<size_t>(countOf(svg, "<polyline")), c.lines);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    if (c.lines == 15)
    {
        // One disc per peak of the table, and one in the legend.
        const RunResult peaks = runRender({"--peaks"});
        EXPECT_EQ(countOf(svg, "<circle"), countOf(peaks.out, "peak number") + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Picture,
    ::testing::Values(PictureCase{"spectrum png", {"--config", "2", "--position", "0.5"}, "spectrum.png", 1},
                      PictureCase{"set png", {"--picture", "set", "--band", "100:1500"}, "set.png", 15},
                      PictureCase{"spectrum svg", {"--config", "5"}, "spectrum.svg", 1},
                      PictureCase{"set svg", {"--picture", "set"}, "set.svg", 15}));

// MP4 goes back to fill in sizes: a movie or a picture needs a regular
// file, and standard output or a FIFO is refused as a bad command line.
TEST(MovieTarget, MustBeARegularFile)
{
    const TempFolder folder;
    ASSERT_EQ(mkfifo((folder / "pipe.mp4").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    for (const char* name : {"pipe.mp4", "pipe.png"})
    {
        // Refused before the FIFO is opened, which would wait for a reader.
        const RunResult fifo = runRender({(folder / name).string()});
        EXPECT_EQ(fifo.exitCode, 2) << name;
        EXPECT_NE(fifo.err.find("not a regular file"), std::string::npos) << fifo.err;
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"pipe.mp4", "pipe.png"}));
}

// On a terminal a render of more than a second says how far it has come.
TEST(Progress, ShowsOnATerminal)
{
    const TempFolder folder;
    const auto cues = writeCues(folder, "0 1 0\n20 5 2\n").string();
    int terminal = -1, side = -1;
    ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);

    std::vector<std::string> words{SKYHUM_RENDER_EXE, "--sweep", cues, (folder / "long.mp4").string()};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, side, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, terminal);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(side);

    // The terminal reads until the child has closed its end.
    std::string seen;
    char buffer[256];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        seen.append(buffer, static_cast<size_t>(n));
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    EXPECT_NE(seen.find("% done, "), std::string::npos) << seen;
    EXPECT_NE(seen.find(" s left"), std::string::npos) << seen;
    EXPECT_NE(seen.find("100% done"), std::string::npos) << seen;
}
} // namespace
