/*
 * Sets the read-only state and the selection of an edit control by working on the toolkit widget
 * behind it, which is either a single-line or a multi-line editor.
 */
#include "mfc/edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    QWidget *widget = Widget();
    // Any other widget, or none at all, gives FALSE.
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        line->setReadOnly(readOnly);
    else if (auto *multi = qobject_cast<QPlainTextEdit *>(widget))
        multi->setReadOnly(readOnly);
    else
        return FALSE;
    return TRUE;
}

void CEdit::SetSel(int start, int end)
{
    QWidget *widget = Widget();
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        // A negative start clears the selection.
        if (start < 0) {
            line->deselect();
            return;
        }
        const int length = line->text().size();
        // A negative end, or one past the text, selects to the end: start 2 and end -1 in a
        // five-character text select 3 characters.
        const int last = end < 0 || end > length ? length : end;
        line->setSelection(start, last - start);
    } else if (auto *multi = qobject_cast<QPlainTextEdit *>(widget)) {
        QTextCursor cursor = multi->textCursor();
        // characterCount includes the final paragraph separator, hence the -1. Both positions are
        // clamped into 0..length.
        const int length = multi->document()->characterCount() - 1;
        cursor.setPosition(std::clamp(start, 0, length));
        cursor.setPosition(end < 0 ? length : std::clamp(end, 0, length), QTextCursor::KeepAnchor);
        multi->setTextCursor(cursor);
    }
}
