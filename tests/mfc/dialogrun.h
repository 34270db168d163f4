// Runs a test dialog modally with a script inside its loop; a failed check
// in the script ends the dialog so that the test never hangs.
#pragma once

#include "guitest.h"
#include "testdialog.h"

#include <gtest/gtest.h>

#include <QTimer>

inline INT_PTR RunDialog(CDialog &dialog, std::function<void(QWidget *)> script)
{
    guitest::InLoop([script] {
        QWidget *window = guitest::ActiveDialog();
        if (!window) {
            ADD_FAILURE() << "no dialog running";
            return;
        }
        script(window);
        if (::testing::Test::HasFailure())
            guitest::CloseAllDialogs();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "dialog still open after the script";
        guitest::CloseAllDialogs();
    });
    watchdog.start(10000);
    return dialog.DoModal();
}

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestResources();
        win32::ClearShownMessageBoxes();
    }
    void TearDown() override
    {
        guitest::StopAnsweringBoxes();
        guitest::CloseAllDialogs();
    }
};
