/*
 * Starts a child with fork and execve, sends its output to files and keeps track of how it ends.
 * The constructor prepares every argument first, forks, then blocks on a pipe until the exec has
 * either succeeded or reported its errno. After that the methods share one cached status: waitFor
 * fills it by polling, and stop, signal and the text waits all ask waitFor before they act. A
 * child that has not been reaped keeps its PID, so checking the status first keeps a signal from
 * reaching an unrelated process. runCommand strings these steps together for short commands.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace rig
{
namespace
{
// A descriptor closed by the destructor.
class Fd
{
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// The default argument takes errno at the call; subfolder passes the value of its error_code
// instead. std::system_error derives from std::runtime_error, so a caller that catches the latter
// gets these failures too.
[[noreturn]] void fail(const std::string& what, int error = errno)
{
    throw std::system_error(error, std::generic_category(), what);
}

// Returns the empty string when no PATH folder holds the program. A name with a slash comes back
// unchecked, so a missing file shows only when execve fails, or in the access call of
// programAvailable.
std::string resolveProgram(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
    {
        // An empty PATH entry stands for the current folder: "/a::/b" tries /a, then ".", then /b.
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

int openOutput(const std::filesystem::path& file)
{
    // Truncating matters to waitForText, which would otherwise find text left by an earlier run in
    // a file the caller named.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("cannot create " + file.string());
    return fd;
}

// Reaps the child if it has ended; blocks when `block` is set.
std::optional<ExitStatus> reap(pid_t pid, bool block)
{
    int status = 0;
    pid_t result;
    // A signal handled by this process can interrupt waitpid; that says nothing about the child,
    // so the call is repeated.
    do
        result = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    while (result < 0 && errno == EINTR);
    // Zero comes only with WNOHANG and means the child is still running.
    if (result == 0)
        return std::nullopt;
    ExitStatus exit;
    if (result < 0)
    {
        // Not our child any more (reaped elsewhere): report it as unknown.
        exit.exited = false;
        exit.signal = 0;
        return exit;
    }
    if (WIFEXITED(status))
    {
        exit.exited = true;
        exit.code = WEXITSTATUS(status);
    }
    else if (WIFSIGNALED(status))
    {
        // `exited` keeps its default of false here, which is how describe tells a signal from an
        // exit code.
        exit.signal = WTERMSIG(status);
    }
    return exit;
}
} // namespace

Environment currentEnvironment()
{
    Environment environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++)
    {
        const std::string text = *entry;
        // Only the first '=' separates, since a value may hold more: "A=b=c" gives A the value
        // "b=c". An entry without one is skipped.
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return environment;
}

// ---------------------------------------------------------------------------
TempDir::TempDir(const std::string& prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy, which
    // holds the real name afterwards.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        fail("cannot create a temporary folder from " + pattern);
    path_ = buffer.data();
}

TempDir::~TempDir()
{
    // The overload with an error_code reports a failed removal there rather than throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::subfolder(const std::string& name) const
{
    const auto folder = path_ / name;
    std::error_code error;
    // Missing parents are created as well, and a folder that exists already is no error, so a
    // repeated call with the same name works.
    std::filesystem::create_directories(folder, error);
    if (error)
        fail("cannot create " + folder.string(), error.value());
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return folder;
}

// ---------------------------------------------------------------------------
std::string ExitStatus::describe() const
{
    if (exited)
        return "exit code " + std::to_string(code);
    // This pair, not exited and signal 0, is what reap returns when waitpid fails.
    if (signal == 0)
        return "unknown end";
    return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

// ---------------------------------------------------------------------------
Process::Process(std::vector<std::string> argv, Environment environment, ProcessOptions options)
    : argv_(std::move(argv))
{
    if (argv_.empty())
        throw std::invalid_argument("rig::Process needs a program");
    const std::string program = resolveProgram(argv_[0]);
    if (program.empty())
        throw std::runtime_error("rig::Process: " + argv_[0] + " is not in PATH");

    // Made only when at least one stream has no file of its own. It goes away with the Process,
    // and the captured output with it.
    if (options.stdoutFile.empty() || options.stderrFile.empty())
        ownFolder_ = std::make_unique<TempDir>("skyhum-process");
    stdoutFile_ = options.stdoutFile.empty() ? ownFolder_->path() / "stdout" : options.stdoutFile;
    stderrFile_ = options.stderrFile.empty() ? ownFolder_->path() / "stderr" : options.stderrFile;

    // Everything the child needs is prepared before fork: between fork and
    // exec it only makes system calls.
    std::vector<char*> args;
    // The pointers lead into argv_, whose strings must stay put until execve. The child sees
    // argv[0] as the caller wrote it, while execve gets the resolved path.
    for (auto& arg : argv_)
        args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<std::string> entries;
    for (const auto& [name, value] : environment)
        entries.push_back(name + "=" + value);
    // The pointers are taken in a second loop because growing `entries` moves its strings and
    // would leave earlier pointers dangling.
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string workDir = options.workDir.string();

    Fd in(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        fail("cannot open /dev/null");
    Fd out(openOutput(stdoutFile_));
    // When both streams go to one file, the descriptor is duplicated so that they share one file
    // offset. Two separate opens would each write from offset 0, over the other's text.
    Fd err(stderrFile_ == stdoutFile_ ? ::fcntl(out.get(), F_DUPFD_CLOEXEC, 0) : openOutput(stderrFile_));
    if (err.get() < 0)
        fail("cannot duplicate the stdout descriptor");

    // The child writes errno here when exec fails; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        fail("pipe2");
    Fd reportRead(report[0]);
    Fd reportWrite(report[1]);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal will come. The changed
        // parent PID reveals that, and the child ends itself.
        if (::getppid() != parent)
            ::_exit(127);
        ::setpgid(0, 0);
        struct sigaction defaults
        {
        };
        // Ignored signals and the signal mask survive exec. Without this reset, a child of a
        // parent that ignores or blocks SIGTERM could sit through the whole grace period of stop.
        defaults.sa_handler = SIG_DFL;
        for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
            ::sigaction(s, &defaults, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);

        int error = 0;
        if (::dup2(in.get(), 0) < 0 || ::dup2(out.get(), 1) < 0 || ::dup2(err.get(), 2) < 0)
            error = errno;
        // This clears close-on-exec in the child's own descriptor table; the flag in the parent
        // stays as it was.
        for (int fd : options.inheritedFds)
            if (error == 0 && ::fcntl(fd, F_SETFD, 0) != 0)
                error = errno;
        // This comes before execve, so a relative program path is taken from workDir: "./tool"
        // with workDir /a runs /a/tool.
        if (error == 0 && !workDir.empty() && ::chdir(workDir.c_str()) != 0)
            error = errno;
        if (error == 0)
        {
            ::execve(program.c_str(), args.data(), envp.data());
            // execve returns only when it fails.
            error = errno;
        }
        // _exit follows rather than exit, so that the exit handlers and unflushed stdio buffers
        // copied from the parent do not run or get written twice.
        [[maybe_unused]] auto written = ::write(reportWrite.get(), &error, sizeof error);
        ::_exit(127);
    }

    pid_ = pid;
    // The parent must drop its own write end first; while that is open, the read below would not
    // see end of file after a successful exec.
    reportWrite.reset();
    int childError = 0;
    ssize_t got;
    do
        got = ::read(reportRead.get(), &childError, sizeof childError);
    while (got < 0 && errno == EINTR);
    // A whole int is an errno from the child. A read of 0 bytes means exec closed the pipe, so the
    // program is running.
    if (got == sizeof childError)
    {
        // The destructor does not run for a constructor that throws, so the child is reaped here
        // or it would stay a zombie.
        status_ = reap(pid_, true);
        throw std::runtime_error("rig::Process: cannot run " + program + ": " + std::strerror(childError));
    }
}

Process::~Process()
{
    try
    {
        stop();
    }
    catch (...)
    {
    }
}

// A known status is returned at once, without another waitpid, which would fail for a reaped
// child. A timeout of 0 polls exactly once.
std::optional<ExitStatus> Process::waitFor(Milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_)
    {
        status_ = reap(pid_, false);
        if (status_ || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(5ms);
    }
    return status_;
}

ExitStatus Process::stop(Milliseconds grace)
{
    if (waitFor(0ms))
        return *status_;
    ::kill(pid_, SIGTERM);
    if (waitFor(grace))
        return *status_;
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait has no timeout. A blocking reap returns a
    // status in every case.
    status_ = reap(pid_, true);
    return *status_;
}

void Process::signal(int number)
{
    if (!waitFor(0ms))
        ::kill(pid_, number);
}

std::string Process::stdoutText() const
{
    return readFile(stdoutFile_);
}

std::string Process::stderrText() const
{
    return readFile(stderrFile_);
}

// The whole file is searched on each pass, so text written before the call counts too.
bool Process::waitForText(const std::filesystem::path& file, const std::string& text, Milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        // Read once more after the child ended: its last words count.
        const bool ended = waitFor(0ms).has_value();
        if (readFile(file).find(text) != std::string::npos)
            return true;
        if (ended || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

bool Process::waitForStdout(const std::string& text, Milliseconds timeout)
{
    return waitForText(stdoutFile_, text, timeout);
}

bool Process::waitForStderr(const std::string& text, Milliseconds timeout)
{
    return waitForText(stderrFile_, text, timeout);
}

// ---------------------------------------------------------------------------
CommandResult runCommand(std::vector<std::string> argv, const Environment& environment, Milliseconds timeout)
{
    Process process(std::move(argv), environment);
    CommandResult result;
    if (auto status = process.waitFor(timeout))
    {
        result.status = *status;
    }
    else
    {
        // Kept apart from the status, because a command may answer SIGTERM with exit code 0 and
        // must still not count as succeeded.
        result.timedOut = true;
        result.status = process.stop(1s);
    }
    // Read before `process` goes out of scope, since its destructor removes the folder with both
    // files.
    result.out = process.stdoutText();
    result.err = process.stderrText();
    return result;
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool programAvailable(const std::string& program)
{
    const std::string path = resolveProgram(program);
    // The second check is for names with a slash, which resolveProgram does not test.
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}
} // namespace rig
