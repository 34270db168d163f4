// The reference edition's language setting: "VXL.ini" in the current
// directory, section "Section1", key "Item".
#include "drqprogramtest.h"
#include "exposeddlg.h"

#include "resources/resource.h"

#include <QComboBox>

#include <sys/stat.h>

namespace {

class RefSettingsTest : public DRQProgramTest {
protected:
    // Drops the language list down, picks `position` and closes it, as a
    // person choosing a language does.
    static void pickLanguage(QWidget *window, int position)
    {
        auto *list = qobject_cast<QComboBox *>(guitest::Control(window, IDC_COMBO_LANGUAGE));
        ASSERT_NE(list, nullptr);
        list->showPopup();
        list->setCurrentIndex(position);
        list->hidePopup();
    }
};

// A VXL.ini body for the current directory, or none, and the language code expected after
// start-up.
struct ReadCase {
    const char *settings; // nullptr: no file
    int language;
};

// The value's first character minus '0' is the code: 12 gives 1, -1 gives 45 - 48 = -3, and a
// first byte of 0xE4 gives 228 - 48 = 180, which is -76 as a signed char. Section and key names
// match regardless of case.
TEST_F(RefSettingsTest, TakesTheLanguageFromTheFirstCharacterOfItemInTheCurrentDirectory)
{
    // The program's own folder holds a file too; it must not be read.
    writeItemSettings(m_dir, "[Section1]\nItem=2\n");
    const ReadCase cases[] = {
        {nullptr, 0}, // no file: English
        {"[Section1]\nItem=0\n", 0},
        {"[Section1]\nItem=1\n", 1},
        {"[Section1]\nItem=12\n", 1},
        {"[section1]\nitem=2\n", 2},
        {"[Section1]\nItem=7\n", 7},
        {"[Section1]\nItem=\n", 0},      // empty value: English
        {"[Section1]\nLanguage=1\n", 0}, // no key: English
        {"[Section]\nItem=1\n", 0},      // no section: English
        {"[Section1]\nItem=-1\n", '-' - '0'},
        {"[Section1]\nItem=\xE4\xB8\xAD\n", static_cast<signed char>(0xE4 - '0')},
    };
    for (const ReadCase &c : cases) {
        // Removed before each case so that an earlier case's file does not decide a no-file case.
        fs::remove(m_workDir / "VXL.ini");
        if (c.settings)
            writeItemSettings(m_workDir, c.settings);
        runProgram([&](CDRQDlg &dlg, QWidget *) {
            EXPECT_EQ(dlg.m_language, c.language) << (c.settings ? c.settings : "no file");
            dlg.EndDialog(IDOK);
        });
        // Starting writes nothing.
        EXPECT_EQ(fs::exists(m_workDir / "VXL.ini"), c.settings != nullptr);
    }
    // The program folder's file is left as it was written.
    EXPECT_EQ(itemIn(m_dir), "2");
}

// The texts, list position, column count and first two column widths expected for one settings
// file.
struct ShownCase {
    const char *settings;
    const char *disconnectText;
    int listPosition;
    int columns;
    int numberWidth;
    int dateTimeWidth;
};

TEST_F(RefSettingsTest, ASettingsFileThatIsNoFileReadsAsNoneAndIsLeftAsItIs)
{
    // A FIFO would block the start before the window shows; a link to
    // /dev/zero would grow without end.
    const fs::path settings = m_workDir / "VXL.ini";
    // Both kinds must read as no file, giving English, and must still be a FIFO or a link once the
    // run ends.
    for (const bool fifo : {true, false}) {
        fs::remove(settings);
        if (fifo)
            ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", settings);
        runProgram([&](CDRQDlg &dlg, QWidget *window) {
            EXPECT_EQ(dlg.m_language, 0);
            pickLanguage(window, 0); // 中文: applies for this run, the write fails
            EXPECT_TRUE(guitest::WaitFor([&] { return dlg.m_language == 1; }));
            dlg.EndDialog(IDOK);
        });
        EXPECT_TRUE(fifo ? fs::is_fifo(settings) : fs::is_symlink(settings));
    }
}

TEST_F(RefSettingsTest, ShowsTheTextsAndColumnsOfTheLanguageRead)
{
    // List positions do not follow codes: English is position 1, code 1 is position 0 and code 2
    // is position 2. Item=12 reads as 1, like Item=1.
    const ShownCase cases[] = {
        {nullptr, "DISCONNECT", 1, 7, 50, 100},
        {"[Section1]\nItem=1\n", "断开", 0, 7, 60, 130},
        {"[Section1]\nItem=12\n", "断开", 0, 7, 60, 130},
        {"[Section1]\nItem=2\n", "INTERROMPI", 2, 7, 60, 100},
        // No language: the template's texts, no columns, no selection.
        {"[Section1]\nItem=7\n", "断开", -1, 0, 0, 0},
    };
    for (const ShownCase &c : cases) {
        fs::remove(m_workDir / "VXL.ini");
        if (c.settings)
            writeItemSettings(m_workDir, c.settings);
        const char *name = c.settings ? c.settings : "no file";
        runProgram([&](CDRQDlg &dlg, QWidget *) {
            EXPECT_EQ(ControlText(dlg, IDC_BTN_DISCONNECT), c.disconnectText) << name;
            EXPECT_EQ(dlg.m_comboLanguage.GetCurSel(), c.listPosition) << name;
            EXPECT_EQ(columnCount(dlg), c.columns) << name;
            EXPECT_EQ(dlg.m_list.GetColumnWidth(0), c.numberWidth) << name;
            EXPECT_EQ(dlg.m_list.GetColumnWidth(1), c.dateTimeWidth) << name;
            dlg.EndDialog(IDOK);
        });
    }
}

// Starting from an unknown code shows no columns; picking English builds all 7 and writes 0 to the
// current directory only.
TEST_F(RefSettingsTest, PickingALanguageAppliesItAndWritesItsCodeInTheCurrentDirectory)
{
    writeItemSettings(m_workDir, "[Section1]\nItem=7\n");
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        EXPECT_EQ(columnCount(dlg), 0);
        pickLanguage(window, 1); // ENGLISH
        EXPECT_TRUE(guitest::WaitFor([&] { return itemIn(m_workDir) == "0"; })) << itemIn(m_workDir);
        EXPECT_EQ(dlg.m_language, 0);
        EXPECT_EQ(ControlText(dlg, IDC_BTN_DISCONNECT), "DISCONNECT");
        EXPECT_EQ(columnCount(dlg), 7);
        dlg.EndDialog(IDOK);
    });
    EXPECT_FALSE(fs::exists(m_dir / "VXL.ini"));
}

TEST_F(RefSettingsTest, TwoCurrentDirectoriesKeepTwoLanguages)
{
    const fs::path first = m_workDir / "first";
    const fs::path second = m_workDir / "second";
    struct Pick {
        fs::path directory;
        int position;
        int language;
    };
    // Position 2 gives code 2 in the first directory and position 0 gives code 1 in the second;
    // the second loop starts again in each and reads its own file.
    for (const Pick &pick : {Pick{first, 2, 2}, Pick{second, 0, 1}}) {
        fs::create_directories(pick.directory);
        fs::current_path(pick.directory);
        runProgram([&](CDRQDlg &dlg, QWidget *window) {
            pickLanguage(window, pick.position);
            EXPECT_TRUE(guitest::WaitFor([&] { return dlg.m_language == pick.language; }));
            dlg.EndDialog(IDOK);
        });
    }
    for (const Pick &pick : {Pick{first, 2, 2}, Pick{second, 0, 1}}) {
        fs::current_path(pick.directory);
        runProgram([&](CDRQDlg &dlg, QWidget *) {
            EXPECT_EQ(dlg.m_language, pick.language) << pick.directory;
            dlg.EndDialog(IDOK);
        });
    }
}

// Runs SaveLanguage on a dialog that was never shown; negative codes come out signed, for example
// -128 as "-128".
TEST_F(RefSettingsTest, WritesTheCodeAsSignedDecimalTextInTheCurrentDirectory)
{
    CExposedDlg dlg;
    for (int code : {0, 1, 2, 7, -3, -128}) {
        dlg.m_language = static_cast<signed char>(code);
        dlg.SaveLanguage();
        EXPECT_EQ(itemIn(m_workDir), std::to_string(code));
    }
    EXPECT_FALSE(fs::exists(m_dir / "VXL.ini"));
}

TEST_F(RefSettingsTest, KeepsItsSettingsInACurrentDirectoryTooLongForTheBuffer)
{
    fs::path deep = m_workDir;
    // Segments of 40 characters plus a separator are added until the path reaches at least 300
    // characters.
    while (deep.string().size() < 300)
        deep /= std::string(40, 'd');
    fs::create_directories(deep);
    fs::current_path(deep);
    writeItemSettings(deep, "[Section1]\nItem=2\n");

    runProgram([](CDRQDlg &dlg, QWidget *) {
        EXPECT_EQ(dlg.m_language, 2);
        dlg.EndDialog(IDOK);
    });
    CExposedDlg dlg;
    dlg.m_language = 1;
    dlg.SaveLanguage();
    // The write lands in the deep current directory, just as the read at start-up did.
    EXPECT_EQ(itemIn(deep), "1");
}

} // namespace
