// The interface languages: control texts, the record list's columns and the
// language list.
#include "console/meterdlg.h"

#include "resources/resource.h"

void CMeterDlg::ApplyLanguage()
{
    // A code that names no language (possible from the settings file) leaves
    // the dialog exactly as it is until the user picks one.
    const int language = m_language;
    const ColumnLayout *columns = ColumnsForLanguage(language);
    if (columns == nullptr)
        return;

    m_comboLanguage.SetCurSel(LanguageListPosition(language));

    for (const ControlText &control : kControlTexts) {
        const LanguageText &text = control.id == IDC_BTN_DISCONNECT ? m_edition.disconnectButton : control.text;
        GetDlgItem(control.id)->SetWindowText(ForLanguage(text, language));
    }

    GetDlgItem(IDC_BTN_PORT)
        ->SetWindowText(ForLanguage(m_portOpen != 0 ? kPortButtonCloseText : kPortButtonOpenText, language));

    // New headings mean a new list: the records are downloaded again.
    m_list.DeleteAllItems();
    m_recordCount = 0;

    while (m_list.DeleteColumn(0)) {
    }
    m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);

    for (int k = 0; k < 7; ++k)
        m_list.InsertColumn(k, columns[k].title, columns[k].format);
    for (int k = 0; k < 7; ++k) {
        const bool chineseDateTime = language == 1 && k == 1;
        m_list.SetColumnWidth(k, chineseDateTime ? m_edition.chineseDateTimeWidth : columns[k].width);
    }
}

void CMeterDlg::OnLanguageCloseUp()
{
    // The list's positions do not follow the codes; closing it without a
    // choice keeps the code as it is.
    const int language = LanguageAtListPosition(m_comboLanguage.GetCurSel());
    if (language >= 0) {
        m_language = static_cast<signed char>(language);
        ApplyLanguage();
    }
    // Written at every close-up, also when nothing changed.
    SaveLanguage();
}
