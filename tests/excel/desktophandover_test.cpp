// The desktop hand-over against stand-in xdg-open and xdg-mime scripts in a
// folder of their own, given to it as its search path.
#include "excel/desktophandover.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

const char kAnswerCalc[] = "[ \"$1 $2 $3\" = \"query default "
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\" ] && "
                           "echo calc.desktop";

class DesktopHandOverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bin.isValid()); }

    void Script(const std::string &name, const std::string &body)
    {
        // Written beside and moved in, so that no start meets a half-written
        // script.
        const std::string file = Bin() + "/" + name;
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
    EXPECT_FALSE(excel::DesktopHandOver(Bin()).IsAvailable());
    Script("xdg-open", "exit 0");
    Script("xdg-mime", "exit 0"); // prints no program
    EXPECT_FALSE(excel::DesktopHandOver(Bin()).IsAvailable());
    Script("xdg-mime", kAnswerCalc);
    EXPECT_TRUE(excel::DesktopHandOver(Bin()).IsAvailable());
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

} // namespace
