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

// The first sheet of the workbook as dump_workbook.py prints it.
QJsonObject ReadBackSheet(const std::string &path);
