// The server's members driven through the wrapper classes, outside the
// report's own sequence: refusals, colours, and what is handed over when.
#include "excelfixture.h"

#include "excel/excel.h"
#include "excel/reportfolder.h"
#include "ole/afxdisp.h"

#include <QJsonArray>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Passed wherever an optional argument is left out, as reportsteps does.
const COleVariant kOmitted(static_cast<long>(DISP_E_PARAMNOTFOUND), VT_ERROR);

// Each test starts its own application with one new workbook and holds its first sheet, which the
// handed-over file then shows.
class ServerTest : public ExcelServerTest {
protected:
    void SetUp() override
    {
        ExcelServerTest::SetUp();
        ASSERT_TRUE(m_app.CreateDispatch("Excel.Application"));
        CWorkbooks books(m_app.get_Workbooks());
        CWorkbook book(books.Add(kOmitted));
        CSheets sheets(book.get_Sheets());
        m_sheet.AttachDispatch(sheets.get_Item(COleVariant(1L)));
    }

    // With no `last`, a single address is sent with the second argument omitted.
    CRange Range(const char *first, const char *last = nullptr)
    {
        return CRange(m_sheet.get_Range(COleVariant(first), last ? COleVariant(last) : kOmitted));
    }

    CApplication m_app;
    CWorksheet m_sheet;
};

// Each call lies outside what the report sends and must raise COleDispatchException rather than
// being ignored or half applied.
TEST_F(ServerTest, ArgumentsTheReportNeverPassesRaiseTheDispatchException)
{
    CRange cells(m_sheet.get_Cells());
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"second sheet",
         [&] {
             // The new workbook has only sheet 1.
             CSheets(CWorkbook(CWorkbooks(m_app.get_Workbooks()).Add(kOmitted)).get_Sheets()).get_Item(COleVariant(2L));
         }},
        {"template", [&] { CWorkbooks(m_app.get_Workbooks()).Add(COleVariant("report.xltx")); }},
        {"area as one address", [&] { Range("A1:B2"); }},
        {"absolute address", [&] { Range("$A$1"); }},
        {"number as address", [&] { m_sheet.get_Range(COleVariant(1L), kOmitted); }},
        {"unknown alignment", [&] { Range("a1").put_HorizontalAlignment(COleVariant(12345L)); }},
        {"vertical left", [&] { Range("a1").put_VerticalAlignment(COleVariant(-4131L)); }},
        {"alignment as text", [&] { Range("a1").put_HorizontalAlignment(COleVariant("center")); }},
        {"merge across", [&] { Range("a1", "b2").Merge(COleVariant(1L)); }},
        {"dashed border", [&] { Range("a1").BorderAround(COleVariant(-4115L), 2, 1, kOmitted); }},
        {"border colour", [&] { Range("a1").BorderAround(COleVariant(1L), 2, 1, COleVariant(255L)); }},
        {"border colour index", [&] { Range("a1").BorderAround(COleVariant(1L), 2, 57, kOmitted); }},
        {"font size 0", [&] { CFont0(Range("a1").get_Font()).put_Size(COleVariant(0L)); }},
        {"colour beyond RGB", [&] { CFont0(Range("a1").get_Font()).put_Color(COleVariant(0x1000000L)); }},
        {"colour index 57", [&] { CInterior(Range("a1").get_Interior()).put_ColorIndex(COleVariant(57L)); }},
        {"item with one index",
         [&] {
             // Calls Item directly with one index plus a value, which the put_Item wrapper cannot
             // do.
             static const BYTE params[] = VTS_VARIANT VTS_VARIANT;
             COleVariant row(1L), value("x");
             cells.InvokeHelper(excel::dispid::kItem, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, &row, &value);
         }},
        {"item beyond the sheet", [&] { cells.put_Item(COleVariant(1048577L), COleVariant(1L), COleVariant(1L)); }},
        {"item row 0", [&] { cells.put_Item(COleVariant(0L), COleVariant(1L), COleVariant(1L)); }},
        {"boolean cell value", [&] { cells.put_Item(COleVariant(1L), COleVariant(1L), COleVariant(1L, VT_BOOL)); }},
        {"text too long",
         [&] {
             // 32768 characters is one more than a cell can hold.
             std::string text(32768, 'x');
             Range("c2").put_Value2(COleVariant(text.c_str()));
         }},
        {"wrap the whole sheet", [&] { cells.put_WrapText(COleVariant(1L)); }},
        {"column width 256", [&] { Range("a1").put_ColumnWidth(COleVariant(256L)); }},
    };
    for (const auto &[name, call] : cases)
        EXPECT_THROW(call(), COleDispatchException) << name;
}

TEST_F(ServerTest, FailureTextNamesTheMemberAndTheReason)
{
    try {
        Range("a1").put_HorizontalAlignment(COleVariant(12345L));
        FAIL() << "no exception";
    } catch (const COleDispatchException &e) {
        EXPECT_EQ(e.m_strDescription, "Unable to set the HorizontalAlignment property of the Range class: "
                                      "The value 12345 is not supported for HorizontalAlignment.");
        EXPECT_EQ(e.m_scError, E_INVALIDARG);
    }
}

TEST_F(ServerTest, MembersOutsideTheTableAreNotFound)
{
    CRange range = Range("a1");
    // Value2 exists as a put only; 0x6 is no member of Range here.
    for (auto [id, flags] :
         {std::pair<DISPID, WORD>{excel::dispid::kValue2, DISPATCH_PROPERTYGET}, {0x6, DISPATCH_METHOD}}) {
        try {
            range.InvokeHelper(id, flags, VT_EMPTY, nullptr, nullptr);
            FAIL() << "no exception for " << id;
        } catch (const COleException &e) {
            EXPECT_EQ(e.m_sc, DISP_E_MEMBERNOTFOUND);
        }
    }
}

// Colour index 6 reads back as yellow and 1 as black, while -4142 leaves C1 without a fill, so it
// has no entry. Item is relative to its range: d4,b3 becomes B3:D4, and Item(1, 2) is C3.
TEST_F(ServerTest, ColoursFillsAndItemsRelativeToTheirRange)
{
    CInterior(Range("a1").get_Interior()).put_ColorIndex(COleVariant(6L));
    CInterior(Range("b1").get_Interior()).put_ColorIndex(COleVariant(1L));
    CInterior(Range("c1").get_Interior()).put_ColorIndex(COleVariant(-4142L));
    CFont0(Range("a2").get_Font()).put_Color(COleVariant(0L));
    CFont0(Range("b2").get_Font()).put_Color(COleVariant(0xFF0000L)); // blue: red sits in the low byte
    CFont0(Range("c2").get_Font()).put_Size(COleVariant(9.5));
    Range("d4", "b3").put_Item(COleVariant(1L), COleVariant(2L), COleVariant(2.5));
    // An empty string stores no cell at all.
    Range("a5").put_Value2(COleVariant(""));
    // Text starting with "=" is stored as a plain string cell, not as a formula.
    Range("a6").put_Value2(COleVariant("=cmd|' /C calc'!A0"));
    m_app.put_Visible(TRUE);

    QJsonObject cells = HandedOverSheet()["cells"].toObject();
    auto fill = [&](const char *a) { return cells[a].toObject()["fill"].toObject(); };
    auto font = [&](const char *a) { return cells[a].toObject()["font"].toObject(); };
    EXPECT_EQ(fill("A1")["pattern"].toString(), "solid");
    EXPECT_EQ(fill("A1")["color"].toString(), "FFFFFF00");
    EXPECT_EQ(fill("B1")["color"].toString(), "FF000000");
    EXPECT_FALSE(cells.contains("C1"));
    EXPECT_EQ(font("A2")["color"].toString(), "FF000000");
    EXPECT_EQ(font("B2")["color"].toString(), "FF0000FF");
    EXPECT_EQ(font("C2")["size"].toDouble(), 9.5);
    EXPECT_EQ(cells["C3"].toObject()["value"].toDouble(), 2.5);
    EXPECT_FALSE(cells.contains("A5"));
    EXPECT_EQ(cells["A6"].toObject()["type"].toString(), "s");
    EXPECT_EQ(cells["A6"].toObject()["value"].toString(), "=cmd|' /C calc'!A0");
}

// UserControl alone writes nothing and creates no folder. Only the first Visible writes and hands
// over a file.
TEST_F(ServerTest, NothingIsWrittenOrHandedOverUntilVisible)
{
    Range("a1").put_Value2(COleVariant("x"));
    m_app.put_UserControl(TRUE);
    EXPECT_TRUE(m_handOver->opened.empty());
    EXPECT_FALSE(std::filesystem::exists(ReportFolder()));
    m_app.put_Visible(TRUE);
    m_app.put_Visible(TRUE); // already visible: no second file
    EXPECT_EQ(m_handOver->opened.size(), 1u);
}

// A failed call followed by release without Visible must leave no file and no folder.
TEST_F(ServerTest, WorkbookDroppedWhenReleasedBeforeVisible)
{
    EXPECT_THROW(Range("a1").put_HorizontalAlignment(COleVariant(3L)), COleDispatchException);
    m_sheet.ReleaseDispatch();
    m_app.ReleaseDispatch();
    EXPECT_TRUE(m_handOver->opened.empty());
    EXPECT_FALSE(std::filesystem::exists(ReportFolder()));
}

// The box the framework shows for a failed Visible: what failed, and where.
std::string VisibleFailure(CApplication &app)
{
    try {
        app.put_Visible(TRUE);
    } catch (const COleDispatchException &e) {
        return e.m_strDescription;
    }
    return "no failure";
}

TEST_F(ServerTest, UnusableFolderOrProgramIsToldWithWhatFailedAndWhereAndLeavesNoFile)
{
    Range("a1").put_Value2(COleVariant("Test Report"));
    // A plain file in place of the folder makes the write fail with "Not a directory".
    std::ofstream(ReportFolder()) << "a file where the folder should be";
    EXPECT_EQ(VisibleFailure(m_app),
              "The report could not be written to the folder " + ReportFolder() + ": Not a directory.");
    EXPECT_TRUE(m_handOver->opened.empty());

    std::filesystem::remove(ReportFolder());
    // Now the folder can be created but the program does not start. The message names the written
    // path, and that file is removed again, leaving the folder empty.
    m_handOver->opens = false;
    const std::string failure = VisibleFailure(m_app);
    ASSERT_EQ(m_handOver->opened.size(), 1u);
    EXPECT_EQ(failure,
              "The spreadsheet program could not be started to open the report " + m_handOver->opened[0] + ".");
    EXPECT_TRUE(std::filesystem::is_empty(ReportFolder()));
}

TEST_F(ServerTest, StartFailsWithoutASpreadsheetProgram)
{
    // m_app was created in SetUp, and only a new CreateDispatch sees the unavailable program.
    m_handOver->available = false;
    CApplication another;
    EXPECT_FALSE(another.CreateDispatch("Excel.Application"));
}

// Each workbook shown is a file of its own in the report folder, named after
// its title, and never one that is there already.
TEST_F(ServerTest, EachWorkbookShownIsANewFileNamedAfterItsTitle)
{
    // The same title twice must give two different files. A title with path separators is reduced
    // to its words, and an empty title falls back to "Book1". Each name begins with the title, a
    // space and "20".
    const struct {
        const char *a1;
        const char *name;
    } cases[] = {{"Test Report", "Test Report 20"},
                 {"Test Report", "Test Report 20"},
                 {"测试报告", "测试报告 20"},
                 {"../a/b", "a b 20"},
                 {"", "Book1 20"}};
    std::vector<std::string> paths;
    for (const auto &c : cases) {
        CApplication app;
        ASSERT_TRUE(app.CreateDispatch("Excel.Application"));
        CWorksheet sheet(
            CSheets(CWorkbook(CWorkbooks(app.get_Workbooks()).Add(kOmitted)).get_Sheets()).get_Item(COleVariant(1L)));
        CRange(sheet.get_Range(COleVariant("a1"), kOmitted)).put_Value2(COleVariant(c.a1));
        app.put_Visible(TRUE);
        ASSERT_EQ(m_handOver->opened.size(), paths.size() + 1);
        const std::filesystem::path path = m_handOver->opened.back();
        EXPECT_EQ(path.parent_path(), ReportFolder());
        EXPECT_EQ(path.filename().string().rfind(c.name, 0), 0u) << path;
        EXPECT_EQ(path.extension(), ".xlsx");
        paths.push_back(path);
    }
    EXPECT_NE(paths[0], paths[1]);
    // The first file keeps its own workbook.
    EXPECT_EQ(ReadBackSheet(paths[0])["cells"].toObject()["A1"].toObject()["value"].toString(), "Test Report");
}

TEST(DocumentsFolder, FromTheUsersDirectoriesFileElseDocumentsInTheHome)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const std::string dirs = config.path().toStdString() + "/user-dirs.dirs";
    const struct {
        const char *file; // nullptr: no file
        const char *folder;
    } cases[] = {
        {nullptr, "/home/u/Documents"},
        {"# written by "
         "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         "/home/u/Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n", "/srv/docs"},
        // Switched off: the home itself.
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/u/Documents"},
        {"XDG_DOCUMENTS_DIR=relative\n", "/home/u/Documents"},
    };
    for (const auto &c : cases) {
        // Removing the file first makes the nullptr case run with no file present.
        std::filesystem::remove(dirs);
        if (c.file)
            std::ofstream(dirs) << c.file;
        EXPECT_EQ(excel::DocumentsFolder("/home/u", config.path().toStdString()), c.folder) << (c.file ? c.file : "");
    }
}

// A report folder on a disk that is full: a small file system of its own in
// a mount namespace of a child process, where the server runs.
TEST_F(ServerTest, AFullDiskIsToldWithItsFolder)
{
    // Letters that do not compress, more than the disk holds.
    CRange cells(m_sheet.get_Cells());
    // Pseudo-random letters from a fixed seed, so every run writes the same data. 2000 rows of 200
    // letters is about 400000 bytes, far above the 64k file system.
    uint32_t seed = 1;
    for (long row = 1; row <= 2000; ++row) {
        std::string text(200, ' ');
        for (char &c : text)
            c = static_cast<char>('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 26);
        cells.put_Item(COleVariant(row), COleVariant(1L), COleVariant(text.c_str()));
    }
    std::filesystem::create_directories(ReportFolder());
    // Maps the caller's uid and gid to root inside the new user namespace so that it may mount.
    // setgroups must be denied before gid_map can be written.
    const std::string idMaps[][2] = {{"/proc/self/setgroups", "deny"},
                                     {"/proc/self/uid_map", "0 " + std::to_string(getuid()) + " 1"},
                                     {"/proc/self/gid_map", "0 " + std::to_string(getgid()) + " 1"}};

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The namespace and mount exist only in the child, so the parent's folder is untouched. The
    // child sends back the failure text through the pipe.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        std::string told;
        bool mounted = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
        for (const auto &[file, map] : idMaps)
            mounted = mounted && std::ofstream(file) << map;
        mounted = mounted && mount("none", ReportFolder().c_str(), "tmpfs", 0, "size=64k") == 0;
        // When namespaces or the mount are refused, the child reports "skip" instead of a result.
        told = mounted ? VisibleFailure(m_app) : "skip";
        if (write(fds[1], told.data(), told.size()) < 0)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    std::string told;
    char buffer[512];
    // Reads until the child closes its end, because the text may arrive in several pieces.
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Systems that forbid user namespaces skip the test rather than fail it.
    if (told == "skip")
        GTEST_SKIP() << "no file system of a chosen size can be mounted here";
    EXPECT_EQ(told, "The report could not be written to the folder " + ReportFolder() + ": the disk is full.");
}

} // namespace
