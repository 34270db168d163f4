/*
 * Moves window text to and from whichever Qt widget stands behind a control. It tests button,
 * group box, label, line edit, plain-text edit and combo box in that order, then falls back to a
 * top-level window's title. Text crosses as UTF-8.
 */
#include "mfc/widgettext.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace mfc {

// A widget of none of these kinds that is not a window is left unchanged.
void SetWidgetText(QWidget *widget, const std::string &text)
{
    const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->setText(value);
        button->update();
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        group->setTitle(value);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(value);
    } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        line->setText(value);
    } else if (auto *multi = qobject_cast<QPlainTextEdit *>(widget)) {
        QString plain = value;
        // The widget holds bare newlines; WidgetText puts the "\r\n" back, so setting and then
        // reading keeps the text.
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        multi->setPlainText(plain);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // A combo box that is not editable has no edit text, so setting its text does nothing.
        if (combo->isEditable())
            combo->setEditText(value);
    } else if (widget->isWindow()) {
        widget->setWindowTitle(value);
    }
}

std::string WidgetText(const QWidget *widget)
{
    QString value;
    if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        value = button->text();
    } else if (auto *group = qobject_cast<const QGroupBox *>(widget)) {
        value = group->title();
    } else if (auto *label = qobject_cast<const QLabel *>(widget)) {
        value = label->text();
    } else if (auto *line = qobject_cast<const QLineEdit *>(widget)) {
        value = line->text();
    } else if (auto *multi = qobject_cast<const QPlainTextEdit *>(widget)) {
        value = multi->toPlainText();
        value.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    } else if (auto *combo = qobject_cast<const QComboBox *>(widget)) {
        value = combo->currentText();
    } else if (widget->isWindow()) {
        value = widget->windowTitle();
    }
    // A widget of no known kind that is not a window reads as the empty string.
    return value.toStdString();
}

} // namespace mfc
