// The test fixture that starts a program as a person would: the program's
// own InitInstance with the main dialog of the edition the test is linked
// with, in a program folder of its own, with scripts run inside the
// dialog's loop; and the readings of the dialog that both editions' tests
// share. Each edition's tests name their dialog class once, in their own
// fixture (tests/fulledition/vxlprogramtest.h, tests/refedition/drqprogramtest.h).
#pragma once

#include "console/drq.h"
#include "console/meterdlg.h"
#include "excelfixture.h"
#include "guitest.h"
#include "mfc/afxwin.h"
#include "mfc/icon.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// The text a control of the dialog shows.
inline std::string ControlText(const CMeterDlg &dlg, int id)
{
    CString text;
    dlg.GetDlgItem(id)->GetWindowText(text);
    return static_cast<const char *>(text);
}

// The resource id of the icon a static control shows.
inline int IconId(const CStatic &icon) { return mfc::IconResourceId(icon.GetIcon()); }

// The texts of the message boxes shown so far, in order.
inline std::vector<std::string> ShownBoxTexts()
{
    std::vector<std::string> texts;
    for (const auto &box : win32::ShownMessageBoxes())
        texts.push_back(box.text);
    return texts;
}

// Runs the program's own start: InitInstance with its modal dialog (of class
// `Dialog`), the script inside the dialog's loop.
template <class Dialog>
class ProgramTestOf : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("vxl-test-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        AfxWinInit((m_dir / "VXL").c_str());
        win32::ClearShownMessageBoxes();
        // The program's start asks the desktop for its spreadsheet program
        // unless a hand-over is installed; a test asks the desktop nothing,
        // and a report nobody expected finds no program and writes nothing.
        auto noProgram = std::make_shared<RecordingHandOver>();
        noProgram->available = false;
        excel::SetHandOverForTesting(noProgram);
    }
    void TearDown() override
    {
        guitest::StopAnsweringBoxes();
        guitest::CloseAllDialogs();
        excel::SetHandOverForTesting(nullptr);
        fs::remove_all(m_dir);
    }

    // Runs the program with `script`; returns InitInstance's result.
    BOOL runProgram(std::function<void(Dialog &, QWidget *)> script)
    {
        return static_cast<BOOL>(guitest::RunModal([] { return static_cast<long long>(g_app.InitInstance()); },
                                                   [script](QWidget *window) {
                                                       auto *dlg = static_cast<Dialog *>(AfxGetMainWnd());
                                                       ASSERT_NE(dlg, nullptr);
                                                       script(*dlg, window);
                                                   }));
    }

    fs::path m_dir;
};
