// Where skyhum-render writes: regular files replaced whole (mode kept, long
// names, symlinks followed), devices, FIFOs, sockets and standard output
// written straight through, interrupted renders that leave nothing behind,
// and printing commands whose text is lost. Device nodes are made in the
// test's own temporary folder, never taken from the machine's /dev.
#include "render_harness.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

extern char** environ;

namespace
{
using render_test::TempFolder;
namespace fs = std::filesystem;

std::string fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A started skyhum-render. `stdoutFile` empty: standard output closed.
class RenderChild
{
public:
    RenderChild(const std::vector<std::string>& arguments, const fs::path& stdoutFile, const fs::path& stderrFile)
    {
        std::vector<std::string> words{SKYHUM_RENDER_EXE};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdoutFile.empty())
            posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child starts with the default signal actions, whatever this
        // test process does with them.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            throw std::runtime_error(std::string("cannot start skyhum-render: ") + std::strerror(spawned));
    }
    ~RenderChild()
    {
        if (!ended_)
        {
            kill(pid_, SIGKILL);
            wait();
        }
    }
    RenderChild(const RenderChild&) = delete;
    RenderChild& operator=(const RenderChild&) = delete;

    pid_t pid() const { return pid_; }
    // Whether the child has ended, without waiting.
    bool ended()
    {
        if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_)
            ended_ = true;
        return ended_;
    }
    // The raw wait status.
    int wait()
    {
        if (!ended_)
        {
            while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR)
            {
            }
            ended_ = true;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// Reads a non-blocking descriptor until the child has ended and all it
// wrote has been read; `childEnded` runs once the child is gone (to close
// this process's own write end, so that the reading meets its end).
template <typename OnEnd>
std::string drain(int fd, RenderChild& child, OnEnd childEnded)
{
    std::string bytes;
    bool ended = false;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
        {
            bytes.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n == 0 && ended)
            return bytes;
        if (!ended && child.ended())
        {
            ended = true;
            childEnded();
            continue;
        }
        pollfd waiting{fd, POLLIN, 0};
        poll(&waiting, 1, 100);
    }
}

struct Outcome
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a render to its end. `stdoutFile` empty: standard output closed.
Outcome run(const std::vector<std::string>& arguments, const fs::path& stdoutFile = "/dev/null")
{
    const TempFolder capture;
    const fs::path errFile = capture / "stderr";
    RenderChild child(arguments, stdoutFile, errFile);
    const int status = child.wait();
    Outcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.err = fileBytes(errFile);
    if (!stdoutFile.empty() && stdoutFile != "/dev/null" && fs::is_regular_file(stdoutFile))
        outcome.out = fileBytes(stdoutFile);
    return outcome;
}

bool superuser()
{
    return geteuid() == 0;
}

// A device node in the test's folder: /dev/null is 1,3 and /dev/full 1,7.
fs::path makeDevice(const TempFolder& folder, const std::string& name, unsigned minor)
{
    const fs::path node = folder / name;
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0)
        throw std::runtime_error("mknod " + node.string() + ": " + std::strerror(errno));
    return node;
}

fs::file_type typeOf(const fs::path& path)
{
    return fs::symlink_status(path).type();
}

unsigned modeOf(const fs::path& path)
{
    struct stat info{};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// What a plain render into a new regular file holds, for comparison.
const std::string& referenceBytes()
{
    static const std::string bytes = [] {
        const TempFolder folder;
        const Outcome outcome = run({(folder / "reference.wav").string()});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return fileBytes(folder / "reference.wav");
    }();
    return bytes;
}

// Regular targets: the file that finally holds the sound is replaced whole,
// keeps its permissions, and links on the way stay links.
TEST(RenderTargets, RegularFilesAreReplacedWholeAndKeepTheirModeAndLinks)
{
    struct Case
    {
        std::string what;
        std::function<void(const TempFolder&)> prepare;
        std::string argument;  // the output operand, in the folder
        std::string written;   // the file that must hold the sound
        int mode;              // its mode afterwards; -1: what the umask gives
        std::vector<std::string> links; // entries that must still be symlinks
    };
    const auto existing = [](const std::string& name, fs::perms mode) {
        return [name, mode](const TempFolder& folder) {
            std::ofstream(folder / name) << "old";
            fs::permissions(folder / name, mode);
        };
    };
    const std::string longName = std::string(251, 'n') + ".wav"; // 255 characters
    const std::vector<Case> cases{
        {"a new file", [](const TempFolder&) {}, "new.wav", "new.wav", -1, {}},
        {"an owner-only file", existing("private.wav", fs::perms(0600)), "private.wav", "private.wav", 0600, {}},
        {"a name of 255 characters", [](const TempFolder&) {}, longName, longName, -1, {}},
        {"a chain of links to a file",
         [&](const TempFolder& folder) {
             existing("real.wav", fs::perms(0640))(folder);
             fs::create_symlink("real.wav", folder / "middle");
             fs::create_symlink(folder / "middle", folder / "link.wav");
         },
         "link.wav", "real.wav", 0640, {"link.wav", "middle"}},
        {"a link to nothing yet",
         [](const TempFolder& folder) {
             fs::create_directory(folder / "sub");
             fs::create_symlink("sub/made.wav", folder / "dangling.wav");
         },
         "dangling.wav", "sub/made.wav", -1, {"dangling.wav"}},
    };
    const mode_t mask = umask(0);
    umask(mask);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TempFolder folder;
        c.prepare(folder);
        const Outcome outcome = run({(folder / c.argument).string()});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(typeOf(folder / c.written), fs::file_type::regular);
        EXPECT_TRUE(fileBytes(folder / c.written) == referenceBytes());
        EXPECT_EQ(modeOf(folder / c.written), c.mode >= 0 ? static_cast<unsigned>(c.mode) : (0666 & ~mask));
        for (const std::string& link : c.links)
            EXPECT_EQ(typeOf(folder / link), fs::file_type::symlink) << link;
        // No temporary file stays behind, in any folder.
        for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

// A FIFO, a Unix socket, standard output and a null device take the same
// bytes as a file, front to back, and stay what they are.
TEST(RenderTargets, StreamsAreWrittenStraightThrough)
{
    const std::string& reference = referenceBytes();
    ASSERT_FALSE(reference.empty());

    {
        SCOPED_TRACE("FIFO");
        const TempFolder folder;
        const fs::path fifo = folder / "pipe.wav";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // This process holds both ends, so that the reading never waits for
        // a writer that a faulty render would never be.
        const int readEnd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        const int writeEnd = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(readEnd, 0);
        ASSERT_GE(writeEnd, 0);
        const TempFolder capture;
        RenderChild child({fifo.string()}, "/dev/null", capture / "stderr");
        const std::string received = drain(readEnd, child, [&] { close(writeEnd); });
        close(readEnd);
        EXPECT_EQ(child.wait(), 0) << fileBytes(capture / "stderr");
        EXPECT_TRUE(received == reference) << received.size() << " bytes";
        EXPECT_EQ(typeOf(fifo), fs::file_type::fifo);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"pipe.wav"});
    }
    {
        SCOPED_TRACE("Unix socket");
        const TempFolder folder;
        const TempFolder capture;
        const fs::path path = folder / "socket.wav";
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.native().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        RenderChild child({path.string()}, "/dev/null", capture / "stderr");
        int connection = -1;
        while (connection < 0 && !child.ended())
        {
            pollfd waiting{listener, POLLIN, 0};
            if (poll(&waiting, 1, 100) > 0)
                connection = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        }
        ASSERT_GE(connection, 0) << "the render never connected: " << fileBytes(capture / "stderr");
        const std::string received = drain(connection, child, [] {});
        close(connection);
        close(listener);
        EXPECT_EQ(child.wait(), 0);
        EXPECT_TRUE(received == reference) << received.size() << " bytes";
        EXPECT_EQ(typeOf(path), fs::file_type::socket);
    }
    {
        SCOPED_TRACE("standard output");
        const TempFolder folder;
        const Outcome outcome = run({"-"}, folder / "stdout");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(outcome.out == reference);
    }
    if (superuser())
    {
        SCOPED_TRACE("null device");
        const TempFolder folder;
        const fs::path null = makeDevice(folder, "null", 3);
        const Outcome outcome = run({null.string()});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(typeOf(null), fs::file_type::character);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"null"});
    }
}

// The header goes first with its final sizes; a file written that way must
// be the very file libsndfile writes from the same samples.
TEST(RenderTargets, BytesAreThoseLibsndfileWrites)
{
    for (const std::string rate : {"5996", "44100"})
    {
        SCOPED_TRACE(rate);
        const TempFolder folder;
        ASSERT_EQ(run({"--rate", rate, "--loops", "2", (folder / "float.wav").string()}).exitCode, 0);
        ASSERT_EQ(run({"--rate", rate, "--loops", "2", "--format", "pcm16", (folder / "pcm.wav").string()}).exitCode, 0);
        const render_test::WavContents sound = render_test::readWav(folder / "float.wav");

        for (const auto& [name, subformat] : {std::pair{"float.wav", SF_FORMAT_FLOAT}, {"pcm.wav", SF_FORMAT_PCM_16}})
        {
            const fs::path reference = folder / ("sndfile-" + std::string(name));
            SF_INFO info{};
            info.samplerate = std::stoi(rate);
            info.channels = 2;
            info.format = SF_FORMAT_WAV | subformat;
            SNDFILE* file = sf_open(reference.c_str(), SFM_WRITE, &info);
            ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
            sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
            std::vector<float> frames;
            for (size_t t = 0; t < sound.left.size(); t++)
            {
                // Full scale at most, as the tool limits integer output.
                const float s = subformat == SF_FORMAT_PCM_16 ? std::clamp(sound.left[t], -1.0f, 1.0f) : sound.left[t];
                frames.push_back(s);
                frames.push_back(s);
            }
            sf_writef_float(file, frames.data(), static_cast<sf_count_t>(sound.left.size()));
            ASSERT_EQ(sf_close(file), 0);
            EXPECT_TRUE(fileBytes(folder / name) == fileBytes(reference)) << name;
        }
    }
}

TEST(RenderTargets, AFullDeviceFailsWithStatus1)
{
    if (!superuser())
        GTEST_SKIP() << "making a device node needs the superuser";
    const TempFolder folder;
    const fs::path full = makeDevice(folder, "full", 7);
    const Outcome outcome = run({full.string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("No space left on device"), std::string::npos) << outcome.err;
    EXPECT_EQ(typeOf(full), fs::file_type::character);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"full"});
}

// An interrupted render removes its temporary file, then ends by the signal
// as an uncaught one would end it.
TEST(RenderInterrupt, RemovesTheTemporaryFileAndEndsByTheSignal)
{
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
    {
        SCOPED_TRACE(strsignal(number));
        const TempFolder folder;
        const TempFolder capture;
        RenderChild child({"--loops", "1000", (folder / "long.wav").string()}, capture / "stdout", capture / "stderr");
        // The temporary file exists from the start; the sound takes a while.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (folder.entries().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(folder.entries().empty()) << "no temporary file appeared";
        kill(child.pid(), number);
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), number);
        EXPECT_TRUE(folder.entries().empty()) << folder.entries().front();
    }
}

// --help, --version, --peaks and --print-spectrum fail when their text
// cannot be written, whatever its length; a render does not need standard
// output at all.
TEST(RenderStandardOutput, LostTextFailsAndARenderNeedsNoStandardOutput)
{
    const TempFolder folder;
    const fs::path full = superuser() ? makeDevice(folder, "full", 7) : fs::path();
    const std::vector<std::vector<std::string>> commands = {
        {"--help"}, {"--version"}, {"--peaks"}, {"--print-spectrum", "--universe", "h=0.7"}};
    for (const auto& command : commands)
    {
        SCOPED_TRACE(command.front());
        const Outcome closed = run(command, "");
        EXPECT_EQ(closed.exitCode, 1);
        EXPECT_NE(closed.err.find("write error: Bad file descriptor"), std::string::npos) << closed.err;
        if (!full.empty())
        {
            const Outcome onFull = run(command, full);
            EXPECT_EQ(onFull.exitCode, 1);
            EXPECT_NE(onFull.err.find("write error: No space left on device"), std::string::npos) << onFull.err;
        }
    }

    const Outcome render = run({(folder / "loop.wav").string()}, "");
    EXPECT_EQ(render.exitCode, 0) << render.err;
    EXPECT_TRUE(fileBytes(folder / "loop.wav") == referenceBytes());
}
} // namespace
