// Writing the rendered loop to a WAV file through libsndfile, so that the
// target only ever appears complete.
#pragma once

#include "render_options.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace skyhum::render
{
// The output cannot be written; the tool exits with status 1.
class OutputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A hidden file beside the target (".NAME.partial-XXXXXX" in the target's
// folder, so that the final rename never crosses file systems). It is
// removed again unless commit() has moved it onto the target.
class PendingFile
{
public:
    // Creates the file at once, so that an unwritable target is reported
    // before any work is done. Throws OutputError.
    explicit PendingFile(const std::filesystem::path& target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& target() const { return target_; }

    // Renames the file onto the target, replacing any file there.
    void commit();

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    bool committed_ = false;
};

// Writes `loops` copies of `loop` (mono samples) into `file` as a stereo
// WAV file with both channels equal, at `rate` frames per second. Throws
// OutputError naming the target.
void writeStereoWav(const PendingFile& file, const std::vector<float>& loop, int loops, int rate,
                    SampleFormat format);
} // namespace skyhum::render
