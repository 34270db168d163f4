/*
 * Starts a helper with pipes on its standard input and output, blocks until it writes its ready
 * line, and ends it by closing its input and reaping it. Release runs on each failure path and
 * from the destructor, and calling it again does nothing.
 */
#include "deviceholder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char **environ;

namespace testsupport {

HelperProcess::HelperProcess(const std::vector<std::string> &arguments)
{
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps the parent's ends out of the child; only the copies dup2 places on 0 and
    // 1 survive the spawn.
    if (::pipe2(toChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // Stored before the spawn result is checked so that Release closes it on every path.
    m_stdin = toChild[1];
    if (spawned != 0) {
        m_pid = -1;
        ::close(fromChild[0]);
        Release();
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    char c;
    ssize_t n;
    // Reads one byte at a time, so nothing past the newline is consumed; end of file or an error
    // leaves n not 1.
    while ((n = ::read(fromChild[0], &c, 1)) == 1 && c != '\n')
        m_readyLine += c;
    ::close(fromChild[0]);
    if (n != 1) {
        Release();
        throw std::runtime_error(arguments[0] + " ended before it was ready");
    }
}

HelperProcess::~HelperProcess() { Release(); }

void HelperProcess::Release()
{
    if (m_stdin >= 0) {
        ::close(m_stdin);
        m_stdin = -1;
    }
    if (m_pid > 0) {
        int status = 0;
        // Retried only when a signal interrupts the wait.
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
}

// Opens the device on descriptor 3, says so, and holds it until its input
// ends.
DeviceHolder::DeviceHolder(const std::string &device)
    : HelperProcess({"/bin/sh", "-c", "exec 3<>\"$0\" || exit 1; echo open; read line; exit 0", device})
{
}

PtyBridge::PtyBridge(const std::string &farDevice, const std::string &multiplexer)
    : HelperProcess({PM_PTY_BRIDGE, farDevice, multiplexer})
{
}

} // namespace testsupport
