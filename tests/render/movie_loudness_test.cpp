// --loudness on movies: the sound track as decoded from the file measures
// the loudness asked for, with its true peak at or under -1 dBFS, in both
// containers (lossless FLAC and AAC).
#include "movie_reader.h"
#include "render_harness.h"

#include <gtest/gtest.h>

using namespace render_test;

TEST(MovieLoudness, TheDecodedSoundMeasuresAsAskedUnderTheCeiling)
{
    const TempFolder folder;
    for (const char* file : {"talk.mkv", "talk.mp4"})
    {
        SCOPED_TRACE(file);
        const RunResult run =
            runRender({"--config", "4", "--position", "1", "--loudness", "-16", (folder / file).string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const MeasuredLoudness measured = measuredLoudness(decodeSound(folder / file), 48000);
        EXPECT_NEAR(measured.integrated, -16.0, 0.5);
        EXPECT_LE(measured.truePeak, -1.0);
    }
}
