#include "excel/desktophandover.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace excel {

namespace {

const char kXlsxType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// How long a call waits for the first answer: about what xdg-mime takes on
// a desktop that answers, so that a click soon after the start still gets
// the answer, and short enough not to feel like a freeze where it does not.
constexpr std::chrono::seconds kFirstAnswerPatience{1};

// The full path of the program `name` in the folders of `searchPath`, or
// an empty text.
std::string FindOnPath(const std::string &searchPath, const std::string &name)
{
    for (size_t start = 0; start <= searchPath.size();) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos)
            end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// The process's environment with PATH set to `searchPath`, taken once, so
// that no later change of the environment races with a start.
std::vector<std::string> EnvironmentWithPath(const std::string &searchPath)
{
    std::vector<std::string> copy;
    for (char **entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "PATH=", 5) != 0)
            copy.emplace_back(*entry);
    }
    copy.push_back("PATH=" + searchPath);
    return copy;
}

// A child keeps nothing of ours open (the serial port above all, whose lock
// would otherwise live on in the spreadsheet program).
class SpawnActions {
public:
    explicit SpawnActions(int stdoutFd)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0);
        if (stdoutFd >= 0)
            posix_spawn_file_actions_adddup2(&m_actions, stdoutFd, 1);
        else
            posix_spawn_file_actions_addopen(&m_actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&m_actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
#endif
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions &) = delete;
    SpawnActions &operator=(const SpawnActions &) = delete;

    const posix_spawn_file_actions_t *Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// Starts `program` with `arguments` in `environment`; -1 when it cannot.
pid_t Spawn(const std::string &program, std::vector<std::string> arguments, const std::vector<std::string> &environment,
            int stdoutFd)
{
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    SpawnActions actions(stdoutFd);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), actions.Get(), nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

bool ExitedWell(int status) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// The first line that "xdg-mime query default" prints for the type.
std::string DefaultProgramFor(const std::string &xdgMime, const std::vector<std::string> &environment, const char *type)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    pid_t pid = Spawn(xdgMime, {"xdg-mime", "query", "default", type}, environment, fds[1]);
    close(fds[1]);
    std::string output;
    char buffer[256];
    for (;;) {
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got > 0)
            output.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    if (pid < 0 || !ExitedWell(WaitFor(pid)))
        return {};
    return output.substr(0, output.find_first_of("\r\n"));
}

std::string PathOfEnvironment()
{
    const char *path = std::getenv("PATH");
    return path ? path : "";
}

} // namespace

struct DesktopHandOver::Lookup {
    explicit Lookup(const std::string &searchPath)
        : searchPath(searchPath), environment(EnvironmentWithPath(searchPath))
    {
    }

    // Starts a lookup on a thread of its own, which keeps `lookup` while it
    // runs. Called with the mutex held and no lookup running.
    static void Start(const std::shared_ptr<Lookup> &lookup)
    {
        lookup->looking = true;
        std::thread([lookup] {
            const std::string xdgMime = FindOnPath(lookup->searchPath, "xdg-mime");
            const bool available = !FindOnPath(lookup->searchPath, "xdg-open").empty() && !xdgMime.empty() &&
                                   !DefaultProgramFor(xdgMime, lookup->environment, kXlsxType).empty();
            std::lock_guard lock(lookup->mutex);
            lookup->available = available;
            lookup->looking = false;
            lookup->answered.notify_all();
        }).detach();
    }

    const std::string searchPath;
    const std::vector<std::string> environment; // as given to the programs started

    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> available;
    bool looking = false;
};

DesktopHandOver::DesktopHandOver() : DesktopHandOver(PathOfEnvironment()) {}

DesktopHandOver::DesktopHandOver(const std::string &searchPath) : m_lookup(std::make_shared<Lookup>(searchPath))
{
    std::lock_guard lock(m_lookup->mutex);
    Lookup::Start(m_lookup);
}

DesktopHandOver::~DesktopHandOver() = default;

bool DesktopHandOver::IsAvailable()
{
    std::unique_lock lock(m_lookup->mutex);
    if (!m_lookup->answered.wait_for(lock, kFirstAnswerPatience, [this] { return m_lookup->available.has_value(); }))
        return !FindOnPath(m_lookup->searchPath, "xdg-open").empty();
    const bool available = *m_lookup->available;
    if (!m_lookup->looking)
        Lookup::Start(m_lookup);
    return available;
}

bool DesktopHandOver::Open(const std::string &path, LateFailure failedLater)
{
    const std::string xdgOpen = FindOnPath(m_lookup->searchPath, "xdg-open");
    if (xdgOpen.empty())
        return false;
    pid_t pid = Spawn(xdgOpen, {"xdg-open", path}, m_lookup->environment, -1);
    if (pid < 0)
        return false;
    // xdg-open may wait for the program; reap it whenever it ends.
    std::thread([pid, failedLater = std::move(failedLater)] {
        if (!ExitedWell(WaitFor(pid)) && failedLater)
            failedLater();
    }).detach();
    return true;
}

} // namespace excel
