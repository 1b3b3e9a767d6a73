#include "wav_output.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

namespace skyhum::render
{
namespace
{
struct SoundFileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

std::string quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

std::string systemError()
{
    return std::strerror(errno);
}

// Files are created with the permissions the user's umask gives new files,
// not the owner-only mode mkstemp uses.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
} // namespace

PendingFile::PendingFile(const std::filesystem::path& target) : target_(target)
{
    std::error_code error;
    if (std::filesystem::is_directory(target, error))
        throw OutputError("cannot write " + quoted(target) + ": it is a folder");

    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string name = (folder / ("." + target.filename().string() + ".partial-XXXXXX")).string();
    const int fd = mkstemp(name.data());
    if (fd < 0)
        throw OutputError("cannot write " + quoted(target) + ": " + systemError());
    path_ = name;
    if (fchmod(fd, newFileMode()) != 0)
    {
        const std::string reason = systemError();
        close(fd);
        std::filesystem::remove(path_, error);
        throw OutputError("cannot write " + quoted(target) + ": " + reason);
    }
    close(fd);
}

PendingFile::~PendingFile()
{
    if (!committed_)
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

void PendingFile::commit()
{
    if (std::rename(path_.c_str(), target_.c_str()) != 0)
        throw OutputError("cannot write " + quoted(target_) + ": " + systemError());
    committed_ = true;
}

void writeStereoWav(const PendingFile& file, const std::vector<float>& loop, int loops, int rate,
                    SampleFormat format)
{
    const std::string failed = "cannot write " + quoted(file.target()) + ": ";
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | (format == SampleFormat::Float ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);

    SoundFile sound(sf_open(file.path().c_str(), SFM_WRITE, &info));
    if (!sound)
        throw OutputError(failed + sf_strerror(nullptr));

    // Without the PEAK chunk (which carries a time stamp) the same render
    // gives the same bytes every time.
    sf_command(sound.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);

    // Resampling may overshoot full scale a little. Integer samples are
    // limited here, so that libsndfile's plain conversion (scale by 32767,
    // round to nearest) never wraps around; its own clipping conversion
    // would round down instead.
    const bool integer = format == SampleFormat::Pcm16;
    std::vector<float> frames(2 * loop.size());
    for (size_t t = 0; t < loop.size(); t++)
        frames[2 * t] = frames[2 * t + 1] = integer ? std::clamp(loop[t], -1.0f, 1.0f) : loop[t];

    const auto frameCount = static_cast<sf_count_t>(loop.size());
    for (int i = 0; i < loops; i++)
    {
        if (sf_writef_float(sound.get(), frames.data(), frameCount) != frameCount)
            throw OutputError(failed + sf_strerror(sound.get()));
    }

    // Closing writes the final header; a failure there is a failed file too.
    if (const int error = sf_close(sound.release()); error != 0)
        throw OutputError(failed + sf_error_number(error));
}
} // namespace skyhum::render
