#include "deviceholder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char **environ;

namespace testsupport {

DeviceHolder::DeviceHolder(const std::string &device)
{
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    // Opens the device on descriptor 3, says so, and holds it until its
    // input ends.
    const char *script = "exec 3<>\"$0\" || exit 1; echo open; read line; exit 0";
    char *const argv[] = {const_cast<char *>("sh"), const_cast<char *>("-c"), const_cast<char *>(script),
                          const_cast<char *>(device.c_str()), nullptr};
    const int spawned = ::posix_spawn(&m_pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    m_stdin = toChild[1];
    if (spawned != 0) {
        ::close(fromChild[0]);
        throw std::runtime_error("cannot start the holder");
    }
    char word[5] = {};
    size_t got = 0;
    while (got < 4) {
        const ssize_t n = ::read(fromChild[0], word + got, 4 - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fromChild[0]);
    if (std::string(word) != "open") {
        Release();
        throw std::runtime_error("the holder could not open " + device);
    }
}

DeviceHolder::~DeviceHolder() { Release(); }

void DeviceHolder::Release()
{
    if (m_stdin >= 0) {
        ::close(m_stdin);
        m_stdin = -1;
    }
    if (m_pid > 0) {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
}

} // namespace testsupport
