// --size: pictures and movies at the size asked for, with everything in
// them scaled alike; the default size unchanged byte for byte.
#include "movie_reader.h"
#include "render_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace render_test;

namespace
{
GreyPicture onlyPicture(const std::filesystem::path& file)
{
    std::vector<GreyPicture> pictures = decodePictures(file);
    EXPECT_EQ(pictures.size(), 1u);
    return pictures.empty() ? GreyPicture{} : pictures.front();
}

// The mean of each 2 x 2 block: a picture at twice the size brought back.
GreyPicture halved(const GreyPicture& picture)
{
    GreyPicture half{picture.width / 2, picture.height / 2, {}};
    for (int y = 0; y < half.height; y++)
        for (int x = 0; x < half.width; x++)
            half.level.push_back(static_cast<std::uint8_t>(
                (picture.at(2 * x, 2 * y) + picture.at(2 * x + 1, 2 * y) + picture.at(2 * x, 2 * y + 1) +
                 picture.at(2 * x + 1, 2 * y + 1) + 2) / 4));
    return half;
}
} // namespace

// A slide's 1920 x 1080 in each kind of output.
TEST(FrameSize, SlidesAreTheSizeAskedFor)
{
    const TempFolder folder;
    for (const char* file : {"spectrum.png", "set.svg", "movie.mkv"})
    {
        SCOPED_TRACE(file);
        std::vector<std::string> arguments{"--size", "1920x1080", (folder / file).string()};
        if (std::string(file) == "set.svg")
            arguments.insert(arguments.begin(), {"--picture", "set"});
        const RunResult run = runRender(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string name = file;
        if (name == "set.svg")
        {
            EXPECT_NE(fileText(folder / file).find("width=\"1920\" height=\"1080\""), std::string::npos);
            continue;
        }
        if (name == "movie.mkv")
        {
            const MovieInfo info = probeMovie(folder / file);
            ASSERT_FALSE(info.streams.empty());
            EXPECT_EQ(info.streams[0].width, 1920);
            EXPECT_EQ(info.streams[0].height, 1080);
        }
        const std::vector<GreyPicture> pictures = decodePictures(folder / file);
        ASSERT_FALSE(pictures.empty());
        EXPECT_EQ(pictures[0].width, 1920);
        EXPECT_EQ(pictures[0].height, 1080);
    }
}

// At twice the size every line, mark and text is twice as large in the
// same place: brought back to 1280 x 720 the picture is the default one
// but for the edges of strokes and glyphs.
TEST(FrameSize, EverythingScalesWithTheSize)
{
    const TempFolder folder;
    for (const std::vector<std::string>& view : {std::vector<std::string>{"--config", "2"},
                                                 std::vector<std::string>{"--picture", "set"}})
    {
        SCOPED_TRACE(view.front());
        std::vector<std::string> large = view;
        large.insert(large.end(), {"--size", "2560x1440", (folder / "large.png").string()});
        std::vector<std::string> small = view;
        small.push_back((folder / "small.png").string());
        ASSERT_EQ(runRender(large).exitCode, 0);
        ASSERT_EQ(runRender(small).exitCode, 0);
        const GreyPicture back = halved(onlyPicture(folder / "large.png"));
        const GreyPicture original = onlyPicture(folder / "small.png");
        ASSERT_EQ(back.width, original.width);
        ASSERT_EQ(back.height, original.height);
        EXPECT_LT(meanDifference(back, original, 0, original.height), 3.0);
        // A picture laid out anew, not scaled, moves its texts and lines by
        // many pixels: the same comparison a tenth of the height down fails.
        GreyPicture shifted = original;
        const int shift = original.height / 10;
        std::rotate(shifted.level.begin(), shifted.level.begin() + shift * original.width, shifted.level.end());
        EXPECT_GT(meanDifference(back, shifted, 0, original.height), 3.0) << "the comparison sees no layout";
    }
}

// Asking for the default size changes nothing, for a picture of each kind.
TEST(FrameSize, TheDefaultSizeIsTheSameFile)
{
    const TempFolder folder;
    for (const char* file : {"x.png", "x.svg"})
    {
        SCOPED_TRACE(file);
        ASSERT_EQ(runRender({"--picture", "set", (folder / "plain").string() + file}).exitCode, 0);
        ASSERT_EQ(runRender({"--picture", "set", "--size", "1280x720", (folder / "sized").string() + file}).exitCode,
                  0);
        EXPECT_EQ(fileText(folder / (std::string("plain") + file)), fileText(folder / (std::string("sized") + file)));
    }
}
