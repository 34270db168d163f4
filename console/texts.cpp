/*
 * Fills the language tables declared in texts.h and looks texts up in them. Each LanguageText
 * holds one string per language code, and ForLanguage picks one of them. The other lookups search
 * their table linearly by code or id and take the first match. kFullEdition in drqdlg.cpp is built
 * from these tables, partly by calling ControlTextFor while it is initialised.
 */
#include "console/texts.h"

#include "console/edition.h"

#include "resources/resource.h"
#include "win32/message.h"

#include <stdexcept>
#include <string>

const char *ForLanguage(const LanguageText &text, int language)
{
    // Any code but 0, 1 or 2, such as -1 or 3, gets nullptr; Confirmed and PortOpenGuard then show
    // nothing.
    switch (language) {
    case 0:
        return text.english;
    case 1:
        return text.chinese;
    case 2:
        return text.italian;
    default:
        return nullptr;
    }
}

int LanguageListPosition(int language)
{
    // Chinese (code 1) is listed first and English (code 0) second, so code 0 gives position 1 and
    // code 1 gives 0; Italian stays at 2.
    static const int kPositions[3] = {1, 0, 2};
    return language >= 0 && language <= 2 ? kPositions[language] : -1;
}

int LanguageAtListPosition(int position)
{
    // Swapping 0 and 1 is its own inverse, so the same table serves here: position 0 gives code 1.
    static const int kLanguages[3] = {1, 0, 2};
    return position >= 0 && position <= 2 ? kLanguages[position] : -1;
}

const LanguageText kNoPortSelectedText = {"PLEASE SELSECT THE COM PORT!", "请选择端口号!",
                                          "SELEZIONARE NUMERO DI PORTA!"};
const LanguageText kPortCannotOpenText = {"COM CANN'T OPEN!", "串口打不开!", "PORTA SERIALE NON APERTA!"};
const LanguageText kPortButtonCloseText = {"CLOSE COM", "关闭串口", "CHIUDERE COMUNICAZIONE"};
const LanguageText kPortButtonOpenText = {"OPEN COM", "打开串口", "APRI COMUNICAZIONE"};

const LanguageText kPortNotOpenText = {"COM IS NOT OPEN!", "串口没有打开，请打开串口", "PORTA SERIALE NON APERTA!"};
const LanguageText kConfirmFactoryResetText = {"RESET THE INSTRUMENT?", "确认恢复工厂设定?", "AZZERA STRUMENTO?"};
const LanguageText kConfirmDeleteAllText = {"DELETE ALL DATA?", "确认删除全部?", "CANCELLA DATI?"};
// constexpr: the acknowledgement table below is then filled before any code runs,
// and the reference edition's texts can read it while they are set up.
constexpr LanguageText kCaptionVXL = {"VXL", "VXL", "VXL"};

// The codes equal the CMD_ values of protocol.h, except 0x0D, REPLY_RESET_DONE, which stands here
// rather than CMD_FACTORY_RESET's 0x06. Only the delete-all entry has a caption of its own, whose
// Chinese text is "DRQ". The seven entries must match the declared size.
const AcknowledgementText kAcknowledgements[7] = {
    {0x01, {"CONNECT SUCESS!", "连接成功!", "CONNESSIONE  RIUSCITA!"}, kCaptionVXL},
    {0x02, {"CUT SUCESS!", "断开成功!", "INTERRUZIONE RIUSCITA!"}, kCaptionVXL},
    {0x0C, {"TIME SET SUCESS!", "时间设定成功!", "IMPOSTAZIONE RIUSCITA!"}, kCaptionVXL},
    {0x0D, {"RESET SUCESS!", "恢复出厂设定成功!", "AZZERAMENTO RIUSCITO!"}, kCaptionVXL},
    {0x0A, {"DELETE ALL SUCESS!", "删除全部成功!", "CANCELLAZIONE RIUSCITA!"}, {"VXL", "DRQ", "VXL"}},
    {0x03, {"DOWNLOAD SUCESS!", "上传完成!", "ACQUISIZIONE RIUSCITA!"}, kCaptionVXL},
    {0x07, {"SWITCH SUCESS!", "切换成功!", "COMMUTAZIONE DI SUCCESSO!"}, kCaptionVXL},
};

namespace {

// clang-format off
const ColumnLayout kColumns[3][7] = {
    {// English: headings centred
     {"Number", 0x802, 50},
     {"Date/Time", 0x2, 100},
     {"Wave(nm)", 0x2, 100},
     {"Reference", 0x2, 90},
     {"Reading", 0x2, 95},
     {"Result", 0x2, 90},
     {"Notes", 0x2, 80}},
    {// Chinese
     {"序号", 0x800, 60},
     {"日期/时间", 0x0, 100},
     {"波长", 0x0, 80},
     {"参考值", 0x0, 80},
     {"功率值", 0x0, 100},
     {"相对功率值", 0x0, 100},
     {"备注", 0x0, 80}},
    {// Italian
     {"NUMERO", 0x800, 60},
     {"GIORNO/ORA", 0x0, 100},
     {"LUNGHEZZA D'ONDA", 0x0, 120},
     {"REF", 0x0, 120},
     {"POTENZA", 0x0, 100},
     {"RELATIVE POTENZA", 0x0, 60},
     {"NOTE", 0x0, 60}},
};
// clang-format on

} // namespace

// Unlike AcknowledgementTextFor, this searches the given edition's table and answers an unknown
// code with nullptr rather than an exception.
const AcknowledgementText *FindAcknowledgement(const Edition &edition, BYTE code)
{
    for (const AcknowledgementText &ack : edition.acknowledgements)
        if (ack.code == code)
            return &ack;
    return nullptr;
}

// Always searches the full edition's table, whatever edition is running.
const LanguageText &AcknowledgementTextFor(BYTE code)
{
    for (const AcknowledgementText &ack : kAcknowledgements)
        if (ack.code == code)
            return ack.text;
    // to_string promotes the BYTE to int, so code 0x72 shows as 114.
    throw std::out_of_range("no acknowledgement text for code " + std::to_string(code));
}

const ColumnLayout *ColumnsForLanguage(int language)
{
    // The returned pointer is the first of seven entries, and kColumns rows follow the language
    // codes, English first.
    return language >= 0 && language <= 2 ? kColumns[language] : nullptr;
}

// The 25 entries must match the declared size. ControlTextFor returns the first entry with an id,
// so a duplicate id would hide the later entry.
const ControlText kControlTexts[25] = {
    {IDC_BTN_CONNECT, {"CONNECT", "连接", "CONNESSIONE"}},
    {IDC_BTN_DISCONNECT, {"CUT", "断开", "INTERROMPI"}},
    {IDC_LABEL_COMPANY, {"Company", "公司  名称", "AZIENDA"}},
    {IDC_LABEL_MODEL, {"Instrument Model", "仪表  类型", "MODELLO"}},
    {IDC_LABEL_SERIAL, {"Serial No", "仪表序列号", "SERIALE"}},
    {IDC_LABEL_OPERATOR, {"Test Operator", "测试操作人", "OPERATORE"}},
    {IDC_LABEL_NOTES, {"Notes", "备注", "Notes"}},
    {IDC_LABEL_YEAR, {"Year", "年", "ANNO"}},
    {IDC_LABEL_MONTH, {"Month", "月", "MESE"}},
    {IDC_LABEL_DAY, {"Day", "日", "GIORNO"}},
    {IDC_LABEL_HOUR, {"Hour", "时", "ORE"}},
    {IDC_LABEL_MINUTE, {"Minute", "分", "MINUTI"}},
    {IDC_BTN_DOWNLOAD, {"DOWNLOAD DATA", "上传数据", "ACQUISISCI DATI"}},
    {IDC_BTN_DELETE, {"DELETE", "删除选中", "CANCELLA SELEZIONE"}},
    {IDC_BTN_DELETE_ALL, {"DELETE ALL", "删除全部", "CANCELLA TUTTO"}},
    {IDC_BTN_SAVE, {"SAVE", "保存或打印", "SALVA O STAMPA"}},
    {IDC_BTN_TIME_SET, {"TIME SET", "时间设定", "IMPOSTA DATA/ORA"}},
    {IDC_BTN_CALIBRATE, {"POWER CALIBRATE", "功率校准", "CALIBRAZIONE POTENZA"}},
    {IDC_BTN_FACTORY_RESET, {"RESET", "恢复出厂设定", "AZZERAMENTO"}},
    {IDOK, {"EXIT", "退出", "ESCI"}},
    {IDC_GROUP_PORT, {"COM OPERATE", "串口操作", "COMUNICAZIONE"}},
    {IDC_GROUP_USER, {"Users Information", "填写用户信息", "INSERISCI INFORMAZIONI UTENTE"}},
    {IDC_GROUP_TIME, {"INSTRUMENT TIME SET", "仪表时间设定", "IMPOSTAZIONE STRUMENTO"}},
    {IDC_GROUP_CALIBRATE, {"CALIBRATE", "校准", "CALIBRAZIONE"}},
    {IDC_LABEL_LANGUAGE, {"LANGUAGE:", "语言切换:", "LINGUA:"}},
};

const LanguageText &ControlTextFor(int id)
{
    for (const ControlText &control : kControlTexts)
        if (control.id == id)
            return control.text;
    throw std::out_of_range("no control text for id " + std::to_string(id));
}

// Row and column are 1-based sheet positions: (1, 1) is A1 and (2, 4) is D2.
const ReportCellText kReportTitleAndLabels[6] = {
    {1, 1, {"VXL Power Meter Test Report", "测试报告", "Test Report"}},
    {2, 1, {"Company:", "公司名称:", "Azienda:"}},
    {3, 1, {"Model:", "仪表型号:", "Modello:"}},
    {4, 1, {"Serial No:", "仪表序列号:", "Seriale:"}},
    {2, 4, {"Operator:", "测试操作人:", "Operatore:"}},
    {3, 4, {"Notes:", "备注:", "Note:"}},
};

// These follow the report's column order, which differs from the record list's: Power and Relative
// Power come before Reference, and Date/Time comes sixth.
const LanguageText kReportHeadings[7] = {
    {"Number", "序号", "NUMERO"},   {"Wave Length", "波长", "LUNGHEZZA D'ONDA"},
    {"Power", "功率值", "POTENZA"}, {"Relative Power", "相对功率值", "Relative POTENZA"},
    {"Reference", "参考值", "REF"}, {"Date/Time", "日期/时间", "GIORNO/ORA"},
    {"Notes", "备注", "NOTE"},
};

// kFullEdition takes these three as its reportNoData, reportInitFailed and reportCannotStart
// texts.
const LanguageText kReportNoDataText = {"NO DATA!", "无数据!", "NESSUN DATO!"};
const LanguageText kReportInitFailedText = {"EXCEL INITIALIZATION FAILED!", "初始化EXCEL失败!",
                                            "EXCEL INIZIALIZZAZIONE NON RIUSCITA!"};
const LanguageText kReportCannotStartText = {"CANN'T CREAT Excel APPLATION!", "无法创建Excel应用!",
                                             "APPLICAZIONE EXCEL NON PUO ESSERE CREATO!"};
