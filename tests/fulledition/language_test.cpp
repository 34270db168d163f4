// The interface languages and the settings file "DRQ.ini" of the full
// edition: the language and the wavelength list read at start, the language
// list's close-up relabelling the dialog and writing the language back.
#include "dialogbytes.h"
#include "vxlprogramtest.h"

#include "meter_model.h"
#include "mfc/listmodel.h"
#include "largesettings.h"
#include "opencounter.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <fstream>
#include <sstream>

namespace {

using dialogbytes::Feed;

// Runs the full edition's dialog against a settings file in m_dir, with helpers that read that
// file back whole and drive the language list as a user would.
class LanguageTest : public ProgramTest {
protected:
    // Reads DRQ.ini whole; a missing file reads as an empty string, so a wait on it simply goes
    // on.
    std::string settings() const
    {
        std::ifstream in(m_dir / "DRQ.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Opens the language list and picks `position`, or closes it without a
    // choice for -1, as a person does.
    static void pickLanguage(QWidget *window, int position)
    {
        dialogbytes::PickInList(qobject_cast<QComboBox *>(guitest::Control(window, IDC_COMBO_LANGUAGE)), position);
    }

    // The close-up writes the settings file last: once it holds `expected`,
    // everything else the close-up does is done.
    bool waitForSettings(const std::string &expected)
    {
        // Re-reads the file on each poll of guitest::WaitFor and gives false if it never matches
        // in time.
        return guitest::WaitFor([&] { return settings() == expected; });
    }
};

// One list column as the tests compare it: its title and format from the list's model, its width
// from the control.
struct Column {
    std::string title;
    int format;
    int width;
    bool operator==(const Column &) const = default;
};

std::vector<Column> columnsOf(const CListCtrl &list)
{
    std::vector<Column> columns;
    // A list with no columns gives an empty vector, which the cases without a language expect.
    for (int k = 0; k < list.Model()->columnCount(); ++k)
        columns.push_back(
            {list.Model()->columnTitle(k).toStdString(), list.Model()->columnFormat(k), list.GetColumnWidth(k)});
    return columns;
}

// Expected columns for each language; the comparison covers the title, format and width of every
// column.
const std::vector<Column> kEnglishColumns = {{"Number", 0x802, 50},  {"Date/Time", 0x2, 100}, {"Wave(nm)", 0x2, 100},
                                             {"Reference", 0x2, 90}, {"Reading", 0x2, 95},    {"Result", 0x2, 90},
                                             {"Notes", 0x2, 80}};
const std::vector<Column> kChineseColumns = {{"序号", 0x800, 60}, {"日期/时间", 0x0, 100}, {"波长", 0x0, 80},
                                             {"参考值", 0x0, 80}, {"功率值", 0x0, 100},    {"相对功率值", 0x0, 100},
                                             {"备注", 0x0, 80}};
const std::vector<Column> kItalianColumns = {
    {"NUMERO", 0x800, 60}, {"GIORNO/ORA", 0x0, 100}, {"LUNGHEZZA D'ONDA", 0x0, 120},
    {"REF", 0x0, 120},     {"POTENZA", 0x0, 100},    {"RELATIVE POTENZA", 0x0, 60},
    {"NOTE", 0x0, 60}};

struct StartCase {
    const char *name;
    const char *settings; // null: no file
    int language;
    int selection;
    const char *connect; // the connect button's text
    const std::vector<Column> *columns;
};

TEST_F(LanguageTest, StartsInTheLanguageOfTheSettingsFile)
{
    const std::vector<Column> none;
    // Language codes map to list positions as 0 to 1, 1 to 0 and 2 to 2. A missing key or a value
    // without digits reads as 0, and the key is still found in lower case with spaces around the
    // equals sign. Codes 3 and 255 select nothing, and 255 is stored as -1.
    const std::vector<StartCase> cases = {
        {"no file", nullptr, 0, 1, "CONNECT", &kEnglishColumns},
        {"no key", "[Section]\nwave1=850\n", 0, 1, "CONNECT", &kEnglishColumns},
        {"Chinese", "[Section]\nLanguage=1\n", 1, 0, "连接", &kChineseColumns},
        {"258 is Italian", "[Section]\nlanguage = 258\n", 2, 2, "CONNESSIONE", &kItalianColumns},
        {"no digits", "[Section]\nLanguage=abc\n", 0, 1, "CONNECT", &kEnglishColumns},
        // No language: the template's texts, no selection, no columns.
        {"code 3", "[Section]\nLanguage=3\n", 3, CB_ERR, "连接", &none},
        {"code 255", "[Section]\nLanguage=255\n", -1, CB_ERR, "连接", &none},
    };
    for (const StartCase &c : cases) {
        // Each case starts from its own file, or none, so no earlier case's file carries over.
        fs::remove(m_dir / "DRQ.ini");
        if (c.settings)
            writeSettings(c.settings);
        runProgram([&](CDRQDlg &dlg, QWidget *) {
            EXPECT_EQ(dlg.m_language, c.language) << c.name;
            EXPECT_EQ(dlg.m_comboLanguage.GetCurSel(), c.selection) << c.name;
            EXPECT_EQ(ControlText(dlg, IDC_BTN_CONNECT), c.connect) << c.name;
            EXPECT_EQ(columnsOf(dlg.m_list), *c.columns) << c.name;
            // The extended style is set only when columns were built.
            EXPECT_EQ(dlg.m_list.GetExtendedStyle(), c.columns->empty() ? 0u : 0x21u) << c.name;
            dlg.EndDialog(IDOK);
        });
        // Starting without a file leaves none behind.
        EXPECT_EQ(fs::exists(m_dir / "DRQ.ini"), c.settings != nullptr) << c.name << ": reading writes nothing";
    }
}

struct WaveListCase {
    const char *name;
    std::string settings;
    std::vector<std::string> entries;
    std::vector<int> waves; // the first entries of m_waves
};

TEST_F(LanguageTest, ReadsTheWavelengthsUpToTheFirstMissingOrZeroKey)
{
    std::string all = "[Section]\n";
    std::vector<std::string> allEntries;
    // Builds wave1 to wave220 with values 1001 to 1220, and the entries "1001 nm" to "1220 nm".
    for (int k = 1; k <= 220; ++k) {
        all += "wave" + std::to_string(k) + "=" + std::to_string(1000 + k) + "\n";
        allEntries.push_back(std::to_string(1000 + k) + " nm");
    }
    // Reading stops at a zero value (wave3=0 hides wave4) or at the first missing key (an absent
    // wave3 hides wave4), and the unread slots of m_waves stay 0.
    const std::vector<WaveListCase> cases = {
        {"no keys", "[Section]\nLanguage=0\n", {}, {0, 0, 0}},
        {"a zero", "[Section]\nwave1=850\nwave2=1300\nwave3=0\nwave4=1550\n", {"850 nm", "1300 nm"}, {850, 1300, 0, 0}},
        {"a gap", "[Section]\nwave1=850\nwave2=1310\nwave4=1550\n", {"850 nm", "1310 nm"}, {850, 1310, 0, 0}},
        {"all 220", all, allEntries, {1001, 1002}},
    };
    for (const WaveListCase &c : cases) {
        writeSettings(c.settings);
        runProgram([&](CDRQDlg &dlg, QWidget *) {
            std::vector<std::string> entries;
            for (int k = 0; k < dlg.m_comboWave.GetCount(); ++k) {
                CString text;
                dlg.m_comboWave.GetLBText(k, text);
                entries.emplace_back(static_cast<const char *>(text));
            }
            EXPECT_EQ(entries, c.entries) << c.name;
            // The first wavelength is selected whenever any was read.
            EXPECT_EQ(dlg.m_comboWave.GetCurSel(), c.entries.empty() ? CB_ERR : 0) << c.name;
            EXPECT_EQ(std::vector<int>(dlg.m_waves, dlg.m_waves + c.waves.size()), c.waves) << c.name;
            // m_waves holds at least 220 slots; the last is filled only when all 220 keys were
            // read.
            EXPECT_EQ(dlg.m_waves[219], c.entries.size() == 220 ? 1220 : 0) << c.name;
            dlg.EndDialog(IDOK);
        });
    }
}

struct PickCase {
    int position;
    int language;
    BYTE portOpen;
    std::map<int, std::string> texts; // a sample of the control texts
    const char *portButton;
    const std::vector<Column> *columns;
};

TEST_F(LanguageTest, PickingALanguageRelabelsTheDialogEmptiesTheListAndWritesTheCode)
{
    // A comment line and another section around the language key show that a pick rewrites only
    // the Language value.
    const auto file = [](const std::string &code) {
        return "; kept\n[Other]\nx=1\n[Section]\nLanguage=" + code + "\nwave1=850\n";
    };
    writeSettings(file("0"));
    // The cases run in turn on one dialog, passing through Chinese, Italian and English, then pick
    // English again with the port flag cleared, to check that the same language still relabels the
    // dialog and empties the list.
    const std::vector<PickCase> cases = {
        {0,
         1,
         0,
         {{IDC_BTN_DISCONNECT, "断开"},
          {IDC_LABEL_COMPANY, "公司  名称"},
          {IDC_LABEL_MODEL, "仪表  类型"},
          {IDOK, "退出"},
          {IDC_LABEL_LANGUAGE, "语言切换:"},
          {IDC_BTN_WAVE, "wave change"}},
         "打开串口",
         &kChineseColumns},
        {2,
         2,
         1,
         {{IDC_BTN_DISCONNECT, "INTERROMPI"},
          {IDC_LABEL_NOTES, "Notes"},
          {IDC_GROUP_USER, "INSERISCI INFORMAZIONI UTENTE"},
          {IDOK, "ESCI"},
          {IDC_BTN_WAVE, "wave change"}},
         "CHIUDERE COMUNICAZIONE",
         &kItalianColumns},
        {1,
         0,
         1,
         {{IDC_BTN_DISCONNECT, "CUT"},
          {IDC_LABEL_COMPANY, "Company"},
          {IDC_GROUP_CALIBRATE, "CALIBRATE"},
          {IDOK, "EXIT"},
          {IDC_BTN_FACTORY_RESET, "RESET"}},
         "CLOSE COM",
         &kEnglishColumns},
        {1, 0, 0, {{IDC_BTN_DOWNLOAD, "DOWNLOAD DATA"}}, "OPEN COM", &kEnglishColumns},
    };
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        for (const PickCase &c : cases) {
            // One stored record gives the list a row, so the pick emptying it can be seen.
            Feed(dlg, testsupport::EncodeStoredRecord(testsupport::MeterRecord{}));
            ASSERT_EQ(dlg.m_list.GetItemCount(), 1);
            // The port handlers are not part of this test; the caption
            // follows the flag.
            dlg.m_portOpen = c.portOpen;
            // Code 9 is never a case's expected code, so the wait below passes only once the
            // close-up has written its own.
            writeSettings(file("9"));

            pickLanguage(window, c.position);

            ASSERT_TRUE(waitForSettings(file(std::to_string(c.language)))) << settings();
            EXPECT_EQ(dlg.m_language, c.language);
            EXPECT_EQ(dlg.m_comboLanguage.GetCurSel(), c.position);
            for (const auto &[id, text] : c.texts)
                EXPECT_EQ(ControlText(dlg, id), text) << c.language << " " << id;
            // The port button's caption depends on both the language and m_portOpen; for example,
            // position 2 with the flag set gives the Italian close caption.
            EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), c.portButton) << c.language;
            EXPECT_EQ(columnsOf(dlg.m_list), *c.columns) << c.language;
            EXPECT_EQ(dlg.m_list.GetItemCount(), 0) << c.language;
            EXPECT_EQ(dlg.m_recordCount, 0) << c.language;
        }
        // Clears the flag set by hand, as no port was opened in this test.
        dlg.m_portOpen = 0;
        dlg.EndDialog(IDOK);
    });
}

TEST_F(LanguageTest, ClosingTheListWithoutAChoiceReappliesTheLanguageAndRewritesIt)
{
    struct Case {
        const char *name;
        const char *settings;
        int language;
        size_t columns;
    };
    // Code 1 has columns and so is reapplied; code 3 has none, so only its code is written back.
    for (const Case &c :
         {Case{"Chinese", "[Section]\nLanguage=1\n", 1, 7}, Case{"code 3", "[Section]\nLanguage=3\n", 3, 0}}) {
        writeSettings(c.settings);
        runProgram([&](CDRQDlg &dlg, QWidget *window) {
            Feed(dlg, testsupport::EncodeStoredRecord(testsupport::MeterRecord{}));
            // Someone changes the file meanwhile: the close-up writes the code back.
            writeSettings("[Section]\nLanguage=9\n");

            // -1 closes the list with Escape.
            pickLanguage(window, -1);

            // The close-up writes the dialog's own code over the 9, whatever the file held.
            ASSERT_TRUE(waitForSettings("[Section]\nLanguage=" + std::to_string(c.language) + "\n")) << c.name;
            EXPECT_EQ(dlg.m_language, c.language) << c.name;
            // Both cases keep "连接" on the connect button: Chinese sets it, and code 3 leaves the
            // template's text.
            EXPECT_EQ(ControlText(dlg, IDC_BTN_CONNECT), "连接") << c.name;
            EXPECT_EQ(columnsOf(dlg.m_list).size(), c.columns) << c.name;
            // Re-applying a language empties the list; no language changes nothing.
            EXPECT_EQ(dlg.m_list.GetItemCount(), c.columns ? 0 : 1) << c.name;
            dlg.EndDialog(IDOK);
        });
    }
}

TEST_F(LanguageTest, StartReadsALargeSettingsFileOnce)
{
    writeSettings(testsupport::WaveKeysAtTheTopOfALargeFile("[Section]\nLanguage=2\n"));
    // Counts opens of DRQ.ini from here on, so the start's reading of the language and all 220
    // wavelengths must share a single open.
    testsupport::OpenCounter opens((m_dir / "DRQ.ini").string());
    // Without a working counter the count below would prove nothing.
    ASSERT_TRUE(opens.Watching());
    runProgram([&](CDRQDlg &dlg, QWidget *) {
        EXPECT_EQ(opens.Opens(), 1);
        EXPECT_EQ(dlg.m_language, 2);
        EXPECT_EQ(dlg.m_comboWave.GetCount(), 220);
        EXPECT_EQ(dlg.m_waves[219], 1220);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(LanguageTest, TheFirstPickCreatesTheSettingsFile)
{
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_FALSE(fs::exists(m_dir / "DRQ.ini"));
        // Position 2 is Italian; the file is created holding only its section and the code.
        pickLanguage(window, 2);
        EXPECT_TRUE(waitForSettings("[Section]\nLanguage=2\n")) << settings();
        EXPECT_EQ(ControlText(dlg, IDC_BTN_CONNECT), "CONNESSIONE");
        dlg.EndDialog(IDOK);
    });
}

// A pick that would take the settings file past the size the program reads
// is not saved: the file would read as no file from the next start on.
TEST_F(LanguageTest, APickThatWouldOutgrowTheSettingsFileAppliesForTheRunOnly)
{
    // A settings file filled almost to the size the program reads, with the 220 wave keys and a
    // long comment line.
    std::string text = testsupport::WaveKeysAtTheTopOfALargeFile("[Section]\n");
    text += ";" + std::string(1024 * 1024 - 5 - text.size(), 'c') + "\n"; // 4 bytes short of 1 MiB
    writeSettings(text);
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        pickLanguage(window, 2);
        // The file is not expected to change, so the relabelled connect button marks the end of
        // the close-up instead.
        EXPECT_TRUE(guitest::WaitFor([&] { return ControlText(dlg, IDC_BTN_CONNECT) == "CONNESSIONE"; }));
        EXPECT_EQ(dlg.m_language, 2);
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(settings() == text); // not printed: a megabyte
    // A second start still reads the file in full, its 220 wavelengths with it, and the pick has
    // not been kept.
    runProgram([&](CDRQDlg &dlg, QWidget *) {
        EXPECT_EQ(dlg.m_language, 0);
        EXPECT_EQ(dlg.m_comboWave.GetCount(), 220);
        dlg.EndDialog(IDOK);
    });
}

} // namespace
