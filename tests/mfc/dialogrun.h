// The framework tests' fixture, and a test dialog run with a script inside
// its loop.
#pragma once

#include "guitest.h"
#include "testdialog.h"

#include <gtest/gtest.h>

inline INT_PTR RunDialog(CDialog &dialog, std::function<void(QWidget *)> script)
{
    return static_cast<INT_PTR>(
        guitest::RunModal([&dialog] { return static_cast<long long>(dialog.DoModal()); }, std::move(script)));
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
