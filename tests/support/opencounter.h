// Counts how often a file is opened, as the system reports it (inotify), so
// that a test sees how many times the program read a file. The path must
// name its folder ("folder/name").
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace testsupport {

// The file is watched through its folder, so that the count goes on when
// the file is replaced by a new one of the same name.
class OpenCounter {
public:
    explicit OpenCounter(const std::string &path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(path.substr(path.rfind('/') + 1)),
          // Opens and closes alternate, so no two reports in a row are alike
          // and the system merges none of them.
          m_watch(m_fd >= 0 ? ::inotify_add_watch(m_fd, path.substr(0, path.rfind('/')).c_str(),
                                                  IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE)
                            : -1)
    {
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;

    bool Watching() const { return m_watch >= 0; }

    // The opens reported since the counter was made.
    int Opens()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return m_opens;
            for (size_t at = 0; at < static_cast<size_t>(n);) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                m_opens += (event->mask & IN_OPEN) != 0 && event->len > 0 && m_name == event->name;
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    int m_fd;
    std::string m_name;
    int m_watch;
    int m_opens = 0;
};

} // namespace testsupport
