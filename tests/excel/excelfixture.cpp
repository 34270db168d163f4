/*
 * Sets up each server test with a temporary report folder and a recording hand-over, and reads
 * written workbooks back as JSON printed by an external Python dump script. SetUp installs both
 * test hooks before any call reaches the server, and TearDown resets them, so a later test never
 * sees this test's folder or recorder.
 */
#include "excelfixture.h"

#include "excel/reportfolder.h"
#include "ole/com.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

void ExcelServerTest::SetUp()
{
    ASSERT_TRUE(m_temp.isValid());
    excel::SetReportFolderForTesting(ReportFolder());
    excel::SetHandOverForTesting(m_handOver);
    CoInitialize(nullptr);
}

void ExcelServerTest::TearDown()
{
    excel::SetHandOverForTesting(nullptr);
    excel::SetReportFolderForTesting("");
}

std::string ExcelServerTest::ReportFolder() const { return m_temp.path().toStdString() + "/reports"; }

QJsonObject ExcelServerTest::HandedOverSheet()
{
    EXPECT_EQ(m_handOver->opened.size(), 1u);
    if (m_handOver->opened.empty())
        return {};
    return ReadBackSheet(m_handOver->opened.front());
}

QJsonObject ReadBackSheet(const std::string &path)
{
    QProcess python;
    python.start("/usr/bin/python3", {DUMP_WORKBOOK_SCRIPT, QString::fromStdString(path)});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(python.readAllStandardOutput(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // Only the first sheet is returned. A failed run or parse gives an empty document, and every
    // lookup here then gives an empty object rather than a crash.
    return document.object()["sheets"].toArray().at(0).toObject();
}

std::string StalledXdgMimeScript(const std::string &folder)
{
    return "echo >> '" + folder + "/looking'; while [ ! -e '" + folder + "/release' ] && [ -d '" + folder +
           "' ]; do /bin/sleep 0.05; done; echo calc.desktop";
}
