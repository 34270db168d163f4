// The program-start fixture for the reference edition: the program file is
// DRQ in the test's program folder, and the process runs in a current
// directory of its own (where "VXL.ini" lives), which is not the program's.
#pragma once

#include "programtest.h"
#include "refedition/drqdlg.h"

#include "mfc/listmodel.h"
#include "win32/profile.h"

#include <fstream>
#include <string>

class DRQProgramTest : public ProgramTestOf<CDRQDlg> {
protected:
    void SetUp() override
    {
        ProgramTestOf::SetUp();
        AfxWinInit((m_dir / "DRQ").c_str());
        m_previousDirectory = fs::current_path();
        m_workDir = m_dir / "work";
        fs::create_directories(m_workDir);
        fs::current_path(m_workDir);
    }
    void TearDown() override
    {
        fs::current_path(m_previousDirectory);
        ProgramTestOf::TearDown();
    }

    static void writeItemSettings(const fs::path &directory, const std::string &text)
    {
        std::ofstream(directory / "VXL.ini") << text;
    }
    // The "Item" key of "VXL.ini" in `directory`, or "(none)".
    static std::string itemIn(const fs::path &directory)
    {
        char value[80];
        GetPrivateProfileStringA("Section1", "Item", "(none)", value, sizeof value, (directory / "VXL.ini").c_str());
        return value;
    }

    static int columnCount(CDRQDlg &dlg) { return dlg.m_list.Model()->columnCount(); }

    fs::path m_workDir;
    fs::path m_previousDirectory;
};
