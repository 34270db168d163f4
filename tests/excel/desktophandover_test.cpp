// The desktop hand-over against stand-in xdg-open and xdg-mime scripts put
// first on PATH.
#include "excel/desktophandover.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

class DesktopHandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bin.isValid());
        const char *path = std::getenv("PATH");
        m_savedPath = path ? path : "";
        setenv("PATH", m_bin.path().toUtf8().constData(), 1);
    }
    void TearDown() override { setenv("PATH", m_savedPath.c_str(), 1); }

    void Script(const std::string &name, const std::string &body)
    {
        std::string file = m_bin.path().toStdString() + "/" + name;
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        chmod(file.c_str(), 0755);
    }

    std::string Log() const { return m_bin.path().toStdString() + "/log"; }

    QTemporaryDir m_bin;
    std::string m_savedPath;
};

TEST_F(DesktopHandOverTest, AvailableOnlyWithXdgOpenAndADefaultSpreadsheetProgram)
{
    excel::DesktopHandOver desktop;
    EXPECT_FALSE(desktop.IsAvailable());
    Script("xdg-open", "exit 0");
    Script("xdg-mime", "exit 0");   // prints no program
    EXPECT_FALSE(desktop.IsAvailable());
    Script("xdg-mime", "[ \"$1 $2 $3\" = \"query default "
                       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\" ] && "
                       "echo calc.desktop");
    EXPECT_TRUE(desktop.IsAvailable());
}

TEST_F(DesktopHandOverTest, PathReachesTheProgramAsOneArgumentWithoutAShell)
{
    Script("xdg-open", "printf '%s|%s' \"$#\" \"$1\" > '" + Log() + ".tmp' && /bin/mv '" + Log() + ".tmp' '" +
                           Log() + "'");
    const std::string path = "/tmp/my reports/Book1; touch pwned $(id).xlsx";
    ASSERT_TRUE(excel::DesktopHandOver().Open(path));
    std::string seen;
    // A generous limit: on a loaded machine the program starts slowly.
    for (int i = 0; i < 3000 && seen.empty(); ++i) {
        std::ifstream log(Log());
        std::getline(log, seen, '\0');
        if (seen.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(seen, "1|" + path);
}

TEST_F(DesktopHandOverTest, OpenFailsWithoutXdgOpen)
{
    EXPECT_FALSE(excel::DesktopHandOver().Open("/tmp/x.xlsx"));
}

} // namespace
