#include "excel/desktophandover.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace excel {

namespace {

const char kXlsxType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

bool FindOnPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    if (!path)
        return false;
    std::string list = path;
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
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

int WaitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// The first line that "xdg-mime query default" prints for the type.
std::string DefaultProgramFor(const char *type)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    pid_t pid = -1;
    {
        SpawnActions actions(fds[1]);
        std::vector<char *> argv = {const_cast<char *>("xdg-mime"), const_cast<char *>("query"),
                                    const_cast<char *>("default"), const_cast<char *>(type), nullptr};
        if (posix_spawnp(&pid, "xdg-mime", actions.Get(), nullptr, argv.data(), environ) != 0)
            pid = -1;
    }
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
    if (pid < 0)
        return {};
    int status = WaitFor(pid);
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    size_t end = output.find_first_of("\r\n");
    return output.substr(0, end);
}

} // namespace

bool DesktopHandOver::IsAvailable()
{
    return FindOnPath("xdg-open") && !DefaultProgramFor(kXlsxType).empty();
}

bool DesktopHandOver::Open(const std::string &path)
{
    SpawnActions actions(-1);
    std::string file = path;
    std::vector<char *> argv = {const_cast<char *>("xdg-open"), file.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdg-open", actions.Get(), nullptr, argv.data(), environ) != 0)
        return false;
    // xdg-open may wait for the program; reap it whenever it ends.
    std::thread([pid] { WaitFor(pid); }).detach();
    return true;
}

} // namespace excel
