// A server whose workbooks go to a temporary folder and are handed to a
// recorder, and the read-back of a written workbook by openpyxl.
#pragma once

#include "excel/handover.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Records the files it is given; the program it stands for starts or not
// as `opens` says.
class RecordingHandOver : public excel::HandOver {
public:
    bool IsAvailable() override { return available; }
    bool Open(const std::string &path, LateFailure) override
    {
        opened.push_back(path);
        return opens;
    }

    bool available = true;
    bool opens = true;
    std::vector<std::string> opened;
};

class ExcelServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string ReportFolder() const;
    // The only workbook handed over so far, read back.
    QJsonObject HandedOverSheet();

    QTemporaryDir m_temp;
    std::shared_ptr<RecordingHandOver> m_handOver = std::make_shared<RecordingHandOver>();
};

// The body of a stand-in xdg-mime for a desktop whose look-up does not
// answer until the file `release` appears in `folder`: it notes in
// `looking` there that it runs, then names a spreadsheet program. It gives
// up when the folder goes away, so that a run whose test has ended (its
// program may have left it behind) does not go on for ever. The programs
// are started with the folder as their only PATH: other commands are named
// by their full path.
std::string StalledXdgMimeScript(const std::string &folder);

// The first sheet of the workbook as dump_workbook.py prints it.
QJsonObject ReadBackSheet(const std::string &path);
