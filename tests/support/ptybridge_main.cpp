// A pseudo-terminal bridge of the kind socat's PTY address makes: one
// process that opens a pseudo-terminal, keeps both of its ends open (so the
// terminal does not hang up while no program has it open), writes the
// terminal's path on a line of its own and relays bytes both ways between
// the terminal and another device until its input ends.
//
//   ptybridge <far device> <multiplexer: /dev/ptmx or /dev/pts/ptmx>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "ptybridge: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

void MakeRaw(int fd)
{
    termios settings;
    if (::tcgetattr(fd, &settings) != 0)
        Fail("tcgetattr");
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        Fail("tcsetattr");
}

// Copies what `from` has to `to`; false when `from` has ended.
bool Relay(int from, int to)
{
    char buffer[4096];
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got <= 0)
        return got < 0 && errno == EINTR;
    for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
        if (put < 0 && errno != EINTR)
            return false;
        done += put > 0 ? put : 0;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ptybridge <far device> <multiplexer>\n");
        return 2;
    }
    const int master = ::open(argv[2], O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        Fail(argv[2]);
    char name[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0)
        Fail("pseudo-terminal");
    const int terminal = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        Fail(name);
    MakeRaw(terminal);
    const int far = ::open(argv[1], O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (far < 0)
        Fail(argv[1]);
    MakeRaw(far);
    std::printf("%s\n", name);
    std::fflush(stdout);

    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {master, POLLIN, 0}, {far, POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            Fail("poll");
        }
        if (watched[0].revents) // the test let go
            return 0;
        if (watched[1].revents && !Relay(master, far))
            return 0;
        if (watched[2].revents && !Relay(far, master))
            return 0;
    }
}
