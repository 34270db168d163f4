// Small helpers for the tests that feed the main dialog the meter's bytes and
// read back what it shows.
#pragma once

#include "fulledition/drqdlg.h"
#include "meter_model.h"
#include "serial/serialport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace dialogbytes {

using testsupport::Bytes;

// Hands the dialog one byte after another, as the serial worker does.
inline void Feed(CDRQDlg &dlg, const Bytes &bytes)
{
    for (BYTE b : bytes)
        dlg.SendMessage(WM_SERIAL_BYTE, b, 3);
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The seven cell texts of a row of the record list.
inline std::vector<std::string> Row(const CListCtrl &list, int row)
{
    std::vector<std::string> cells;
    for (int column = 0; column < 7; ++column)
        cells.emplace_back(static_cast<const char *>(list.GetItemText(row, column)));
    return cells;
}

// The lines of the live-reading display as the user sees them.
inline std::vector<std::string> LiveLines(QWidget *display)
{
    std::vector<std::string> lines;
    const auto *edit = qobject_cast<QPlainTextEdit *>(display);
    if (!edit)
        return lines;
    for (const QString &line : edit->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    return lines;
}

// Drops `list` down and picks the entry at `row` (moved to with the keys,
// then Return), or closes it without a choice for -1.
inline void PickInList(QComboBox *list, int row)
{
    list->showPopup();
    QAbstractItemView *view = list->view();
    // The row is reached with the keys, as a person can: a mouse move to
    // where the pointer already stands (the same row picked by an earlier
    // test) sends no event, and the pick would then miss its row.
    if (row >= 0) {
        QTest::keyClick(view, Qt::Key_Home);
        for (int step = 0; step < row; ++step)
            QTest::keyClick(view, Qt::Key_Down);
    }
    QTest::keyClick(view, row >= 0 ? Qt::Key_Return : Qt::Key_Escape);
}

// Runs an event loop, as the dialog's own loop does, until `condition` holds
// or `timeoutMs` passes. Unlike a polling wait it sleeps only while nothing
// is to be done, so the worker's byte-by-byte sends are served at full speed.
inline bool RunUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    check.start(2);
    if (!condition())
        loop.exec();
    return condition();
}

} // namespace dialogbytes
