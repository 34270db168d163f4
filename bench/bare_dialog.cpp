// The yardstick for the program's start-up: a plain Qt dialog holding the
// same 47 widgets as the main dialog, built by hand without the framework.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Power Meter"));
    dialog.setFixedSize(906, 668);
    const char *buttons[] = {"退出",     "打开串口",   "连接",     "断开",     "上传数据",     "删除选中",
                             "删除全部", "保存或打印", "时间设定", "功率校准", "恢复出厂设定", "wave change"};
    const char *labels[] = {"公司  名称", "仪表  类型", "仪表序列号", "测试操作人", "备注", "20", "年", "月",
                            "日",         "时",         "分",         "语言切换:",  "dBm",  "",   ""};
    const char *groups[] = {"串口操作", "填写用户信息", "仪表时间设定", "校准"};
    int y = 0;
    auto place = [&](QWidget *widget) {
        // Lays the widgets on a grid of eight per row, 110 px apart across and 60 px down; the
        // tenth (y = 9) lands at x 120, y 70, and the last (y = 46) ends 340 px down, inside the
        // fixed 906 by 668 size.
        widget->setGeometry(10 + (y % 8) * 110, 10 + (y / 8) * 60, 100, 30);
        ++y;
    };
    // Each widget takes the dialog as parent, so the dialog owns and deletes them all.
    for (const char *text : buttons)
        place(new QPushButton(QString::fromUtf8(text), &dialog));
    for (const char *text : labels)
        place(new QLabel(QString::fromUtf8(text), &dialog));
    for (const char *text : groups)
        place(new QGroupBox(QString::fromUtf8(text), &dialog));
    // The counts add up to 47: 12 buttons, 15 labels, 4 groups, 11 edits, 3 combo boxes, a text
    // edit and a table.
    for (int i = 0; i < 11; ++i)
        place(new QLineEdit(&dialog));
    for (int i = 0; i < 3; ++i)
        place(new QComboBox(&dialog));
    place(new QPlainTextEdit(&dialog));
    place(new QTableView(&dialog));
    // The dialog's modal loop runs until it is closed, and its result becomes the process's exit
    // code.
    return dialog.exec();
}
