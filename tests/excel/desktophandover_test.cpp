// The desktop hand-over against stand-in xdg-open and xdg-mime scripts in a
// folder of their own, given to it as its search path.
#include "excel/desktophandover.h"
#include "excelfixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

const char kAnswerCalc[] = "[ \"$1 $2 $3\" = \"query default "
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\" ] && "
                           "echo calc.desktop";

class DesktopHandOverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bin.isValid()); }

    void Script(const std::string &name, const std::string &body) { ScriptIn(Bin(), name, body); }

    // A look-up that starts a script while another is being written can
    // fail to start it: the child process, until it has started its
    // program, holds a copy of the descriptor being written, and a file open
    // for writing cannot be run ("text file busy"). A test whose answer must
    // not fail that way writes its scripts before any look-up starts.
    static void ScriptIn(const std::string &folder, const std::string &name, const std::string &body)
    {
        // Written beside and moved in, so that no start meets a half-written
        // script.
        const std::string file = folder + "/" + name;
        std::ofstream(file + ".new") << "#!/bin/sh\n" << body << "\n";
        chmod((file + ".new").c_str(), 0755);
        std::rename((file + ".new").c_str(), file.c_str());
    }

    std::string Bin() const { return m_bin.path().toStdString(); }
    std::string Log() const { return Bin() + "/log"; }

    // Waits for `done`, however long a loaded machine takes.
    static bool WaitFor(const std::function<bool()> &done)
    {
        for (int i = 0; i < 6000; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string ReadLog() const
    {
        std::string seen;
        std::ifstream log(Log());
        std::getline(log, seen, '\0');
        return seen;
    }

    QTemporaryDir m_bin;
};

TEST_F(DesktopHandOverTest, AvailableOnlyWithXdgOpenAndADefaultSpreadsheetProgram)
{
    QTemporaryDir empty;
    QTemporaryDir calc;
    ASSERT_TRUE(empty.isValid() && calc.isValid());
    Script("xdg-open", "exit 0");
    Script("xdg-mime", "exit 0"); // prints no program
    ScriptIn(calc.path().toStdString(), "xdg-open", "exit 0");
    ScriptIn(calc.path().toStdString(), "xdg-mime", kAnswerCalc);

    EXPECT_FALSE(excel::DesktopHandOver(empty.path().toStdString()).IsAvailable());
    // Until the look-up has answered, a call may leave finding the program
    // to xdg-open; once it has, the answer counts.
    excel::DesktopHandOver none(Bin());
    EXPECT_TRUE(WaitFor([&] { return !none.IsAvailable(); }));
    EXPECT_TRUE(excel::DesktopHandOver(calc.path().toStdString()).IsAvailable());
}

TEST_F(DesktopHandOverTest, TheAnswerIsKeptAndAChangeCountsFromALaterCall)
{
    Script("xdg-open", "exit 0");
    Script("xdg-mime", kAnswerCalc);
    excel::DesktopHandOver desktop(Bin());
    EXPECT_TRUE(desktop.IsAvailable());
    // The program is removed from the desktop, then installed again: the
    // lookups behind the calls bring each change to a later call.
    Script("xdg-mime", "exit 0");
    EXPECT_TRUE(WaitFor([&] { return !desktop.IsAvailable(); }));
    Script("xdg-mime", kAnswerCalc);
    EXPECT_TRUE(WaitFor([&] { return desktop.IsAvailable(); }));
}

TEST_F(DesktopHandOverTest, PathReachesTheProgramAsOneArgumentWithoutAShell)
{
    Script("xdg-open", "printf '%s|%s|%s' \"$#\" \"$1\" \"$PATH\" > '" + Log() + ".tmp' && /bin/mv '" + Log() +
                           ".tmp' '" + Log() + "'");
    const std::string path = "/tmp/my reports/Book1; touch pwned $(id).xlsx";
    ASSERT_TRUE(excel::DesktopHandOver(Bin()).Open(path, nullptr));
    ASSERT_TRUE(WaitFor([&] { return !ReadLog().empty(); }));
    // xdg-open finds xdg-mime where the hand-over found xdg-open.
    EXPECT_EQ(ReadLog(), "1|" + path + "|" + Bin());
}

TEST_F(DesktopHandOverTest, AProgramThatEndsWithAnErrorIsToldLater)
{
    std::atomic<int> failures{0};
    Script("xdg-open", "exit 4"); // what xdg-open says when the program failed
    ASSERT_TRUE(excel::DesktopHandOver(Bin()).Open("/tmp/x.xlsx", [&] { ++failures; }));
    EXPECT_TRUE(WaitFor([&] { return failures == 1; }));
}

TEST_F(DesktopHandOverTest, OpenFailsWithoutXdgOpen)
{
    EXPECT_FALSE(excel::DesktopHandOver(Bin()).Open("/tmp/x.xlsx", nullptr));
}

// A desktop whose look-up does not answer until the test lets it: the
// stand-in xdg-mime notes that it runs, then waits for a file the test
// creates at its end (or, should a call hang on the look-up, a watchdog
// after a limit that only a hung call reaches, so that the test fails
// rather than hangs).
class StalledLookUpTest : public DesktopHandOverTest {
protected:
    void SetUp() override
    {
        DesktopHandOverTest::SetUp();
        Script("xdg-mime", StalledXdgMimeScript(Bin()));
        Script("xdg-open", "printf '%s' \"$1\" > '" + Log() + ".tmp' && /bin/mv '" + Log() + ".tmp' '" + Log() + "'");
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_mutex);
            m_done.wait_for(lock, std::chrono::seconds(60), [this] { return m_finished; });
            std::ofstream(Release()) << "\n";
        });
    }
    void TearDown() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_watchdog.join();
    }

    std::string Release() const { return Bin() + "/release"; }
    bool Released() const { return std::ifstream(Release()).good(); }
    bool Looking() const { return std::ifstream(Bin() + "/looking").good(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watchdog;
};

// Without an answer yet a click does not wait for one: with xdg-open there,
// the file goes to xdg-open, which finds the program itself; without it
// nothing could take the file.
TEST_F(StalledLookUpTest, ACallWithoutAnAnswerLeavesTheProgramToXdgOpen)
{
    excel::DesktopHandOver desktop(Bin());
    ASSERT_TRUE(WaitFor([&] { return Looking(); }));
    EXPECT_TRUE(desktop.IsAvailable());
    ASSERT_TRUE(desktop.Open("/tmp/x.xlsx", nullptr));
    EXPECT_TRUE(WaitFor([&] { return ReadLog() == "/tmp/x.xlsx"; }));
    std::remove((Bin() + "/xdg-open").c_str());
    EXPECT_FALSE(desktop.IsAvailable());
    EXPECT_FALSE(Released()) << "the calls waited for the look-up";
}

TEST_F(StalledLookUpTest, TheHandOversEndDoesNotWaitForTheLookUp)
{
    auto desktop = std::make_unique<excel::DesktopHandOver>(Bin());
    ASSERT_TRUE(WaitFor([&] { return Looking(); }));
    desktop.reset();
    EXPECT_FALSE(Released()) << "the hand-over's end waited for the look-up";
}

// The programs' hand-over is a static object, ended by exit.
TEST_F(StalledLookUpTest, TheProgramsEndDoesNotWaitForTheLookUp)
{
    // Started with posix_spawn as the hand-over starts its programs (the
    // thread sanitizer does not follow QProcess's way of starting one).
    std::string probe = HANDOVER_EXIT_PROBE, looking = Bin() + "/looking", path = "PATH=" + Bin();
    char *argv[] = {probe.data(), looking.data(), nullptr};
    char *envp[] = {path.data(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, probe.c_str(), nullptr, nullptr, argv, envp), 0);
    int status = 0;
    EXPECT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(Looking());
    EXPECT_FALSE(Released()) << "the program's end waited for the look-up";
}

} // namespace
