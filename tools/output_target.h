// Where skyhum-render's WAV bytes go. A regular file (new, or existing, or
// reached through symlinks) is written to a hidden temporary file beside it
// and renamed onto it once complete, so it only ever appears whole. Anything
// else that can take bytes (standard output as "-", a character or block
// device, a FIFO, a Unix socket) is written straight through: replacing a
// device or a FIFO with a file would break whatever else uses it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace skyhum::render
{
// The output cannot be written; the tool exits with status 1.
class OutputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A target that must be a regular file (a movie, whose container goes back
// to fill in sizes, or a picture) is something else: standard output, a
// FIFO, a socket or a device. The tool exits with status 2.
class OutputNotAFile : public OutputError
{
public:
    using OutputError::OutputError;
};

enum class Destination
{
    Anything,    // a regular file, or straight through to anything else
    RegularFile, // a regular file only, which can seek
};

class OutputTarget
{
public:
    // Opens the target at once, so that an unwritable one is reported before
    // any work is done. Throws OutputError naming `name`, OutputNotAFile
    // when `destination` asks for a regular file and `name` is not one.
    explicit OutputTarget(const std::string& name, Destination destination = Destination::Anything);
    // Removes the temporary file unless commit() has moved it onto the target.
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // Writes all of `size` bytes; throws OutputError with the system's reason.
    void write(const void* bytes, std::size_t size);
    // Moves the write position as lseek does, in a regular file only;
    // returns the new position. Throws OutputError.
    std::int64_t seek(std::int64_t offset, int whence);
    // The bytes written so far (a regular file only).
    std::int64_t size() const;
    // Ends the output: closes it and, for a regular file, renames the
    // temporary file onto the target (keeping the mode the target had).
    void commit();

    // "'NAME'", or "standard output", for messages.
    const std::string& description() const { return description_; }

private:
    [[noreturn]] void fail(const std::string& reason) const;
    void openRegular(const std::filesystem::path& target, bool exists, unsigned mode);
    void openStraight(const std::filesystem::path& target, bool socket);

    std::string description_;
    std::filesystem::path final_;     // the regular file that commit() replaces
    std::filesystem::path temporary_; // empty when writing straight through
    int fd_ = -1;
    bool ownsFd_ = true;
};

// Keeps the temporary file from outliving an interrupted render: SIGINT,
// SIGTERM, SIGHUP and SIGPIPE remove it and then end the process with the
// signal's usual status. Signals the caller ignores stay ignored.
void removeTemporaryOnInterrupt();
} // namespace skyhum::render
