// A person at the record list: clicking a cell where it shows, and typing
// into the editor a second click opens over it.
#pragma once

#include "console/editlistctrl.h"
#include "guitest.h"
#include "mfc/listview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace cellsteps {

// The middle of a cell, in the coordinates of the rows' area.
inline QPoint MiddleOf(CEditListCtrl &list, int row, int column)
{
    CRect rect;
    EXPECT_TRUE(list.GetSubItemRect(row, column, LVIR_LABEL, rect));
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2) - list.View()->viewportOrigin();
}

// Moves the pointer there and clicks, as a hand on the mouse does.
inline void ClickAt(QWidget *widget, QPoint at)
{
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

inline void ClickCell(CEditListCtrl &list, int row, int column)
{
    ClickAt(list.View()->viewport(), MiddleOf(list, row, column));
}

// Latin text through the keys; anything else as an input method commits
// it, which is how it reaches a line edit when typed in Chinese or with a
// dead key.
inline void TypeText(QWidget *edit, const char *text)
{
    const QString typed = QString::fromUtf8(text);
    bool latin = true;
    for (QChar c : typed)
        latin = latin && c.unicode() < 0x80;
    if (latin) {
        QTest::keyClicks(edit, typed);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(typed);
    QApplication::sendEvent(edit, &commit);
}

// Selects the cell, opens its editor with a second click and types over
// what it holds (an empty text empties it); the caller ends the edit (Enter, Escape, a click).
inline void StartEditing(CEditListCtrl &list, int row, int column, const char *text)
{
    ClickCell(list, row, column);
    ClickCell(list, row, column);
    QLineEdit *editor = list.View()->editor();
    ASSERT_NE(editor, nullptr) << "no editor over cell " << row << "," << column;
    editor->selectAll();
    // Nothing to type: the old text is deleted, as a person empties a cell.
    if (*text == '\0')
        QTest::keyClick(editor, Qt::Key_Backspace);
    TypeText(editor, text);
}

// Types `text` into the cell and ends the edit with Enter.
inline void EditCell(CEditListCtrl &list, int row, int column, const char *text)
{
    StartEditing(list, row, column, text);
    if (::testing::Test::HasFatalFailure())
        return;
    QTest::keyClick(list.View()->editor(), Qt::Key_Return);
    ASSERT_TRUE(guitest::WaitFor([&] { return list.GetEditControl() == nullptr; }));
}

} // namespace cellsteps
