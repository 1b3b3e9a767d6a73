// Child processes and temporary folders for tests that drive whole programs.
//
// Every object here owns what it started or created: a Process ends its child
// (SIGTERM, a grace period, then SIGKILL) and a TempDir removes its folder in
// the destructor, so a failing assertion leaks neither. Children also receive
// SIGTERM when the thread that started them dies (PR_SET_PDEATHSIG), which
// covers a test process killed by a timeout: start children from the test's
// own thread, not from a short-lived helper thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rig
{
using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// A process environment, name -> value.
using Environment = std::map<std::string, std::string>;

// The environment of this process.
Environment currentEnvironment();

// A fresh folder under $TMPDIR (or /tmp), removed with its contents by the
// destructor.
class TempDir
{
public:
    explicit TempDir(const std::string& prefix = "skyhum");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // path() / name, created as a folder (mode 0700) when it does not exist.
    std::filesystem::path subfolder(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// How a child ended.
struct ExitStatus
{
    bool exited = false; // true: returned from main or called exit
    int code = 0;        // exit code, when exited
    int signal = 0;      // the terminating signal, when not exited

    bool succeeded() const { return exited && code == 0; }
    std::string describe() const; // "exit code 3", "killed by signal 11 (Segmentation fault)"
};

// Options of a child process. Defaults: stdin is /dev/null, stdout and stderr
// go to files in a temporary folder that the Process owns.
struct ProcessOptions
{
    std::filesystem::path workDir;     // empty: this process's folder
    std::filesystem::path stdoutFile;  // empty: <own folder>/stdout
    std::filesystem::path stderrFile;  // empty: <own folder>/stderr
    std::vector<int> inheritedFds;     // descriptors the child keeps open
};

// A running child. argv[0] is looked up in PATH (of this process) when it
// holds no slash; the child gets exactly `environment`. Throws
// std::runtime_error when the program cannot be started.
class Process
{
public:
    Process(std::vector<std::string> argv, Environment environment, ProcessOptions options = {});
    ~Process(); // stop()
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    const std::vector<std::string>& argv() const { return argv_; }

    // The exit status once the child has ended, or nothing when it still runs
    // after `timeout`.
    std::optional<ExitStatus> waitFor(Milliseconds timeout);
    bool running() { return !waitFor(0ms).has_value(); }
    // Ends the child: SIGTERM, up to `grace` for it to exit, then SIGKILL.
    // Returns how it ended (also when it had ended already).
    ExitStatus stop(Milliseconds grace = 5s);
    // Sends a signal to the child if it still runs.
    void signal(int number);

    // Everything the child wrote so far.
    std::string stdoutText() const;
    std::string stderrText() const;
    const std::filesystem::path& stdoutFile() const { return stdoutFile_; }
    const std::filesystem::path& stderrFile() const { return stderrFile_; }

    // Waits until the child's stdout (or stderr) holds `text`. False when the
    // child ended or the time ran out first.
    bool waitForStdout(const std::string& text, Milliseconds timeout);
    bool waitForStderr(const std::string& text, Milliseconds timeout);

private:
    bool waitForText(const std::filesystem::path& file, const std::string& text, Milliseconds timeout);

    std::vector<std::string> argv_;
    std::unique_ptr<TempDir> ownFolder_;
    std::filesystem::path stdoutFile_;
    std::filesystem::path stderrFile_;
    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
};

// The result of a short command run to its end.
struct CommandResult
{
    ExitStatus status;
    bool timedOut = false; // the command was stopped at the timeout
    std::string out;
    std::string err;

    bool succeeded() const { return !timedOut && status.succeeded(); }
};

// Runs a command to its end (stopping it after `timeout`) and returns its
// status and output.
CommandResult runCommand(std::vector<std::string> argv, const Environment& environment,
                         Milliseconds timeout = 20s);

// The file's whole content, or the empty string when it cannot be read.
std::string readFile(const std::filesystem::path& file);

// Whether `program` is found in PATH (or, holding a slash, is executable).
bool programAvailable(const std::string& program);
} // namespace rig
