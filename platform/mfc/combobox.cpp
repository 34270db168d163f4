/*
 * Maps combo box calls onto the QComboBox behind the window; a window without such a widget makes
 * each call return CB_ERR, leave the text empty or do nothing.
 */
#include "mfc/combobox.h"

#include <QComboBox>

#include <cstring>

namespace {
QComboBox *combo(const CWnd *window) { return qobject_cast<QComboBox *>(window->Widget()); }
} // namespace

int CComboBox::GetCount() const
{
    QComboBox *box = combo(this);
    return box ? box->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    QComboBox *box = combo(this);
    if (!box || box->currentIndex() < 0)
        return CB_ERR;
    return box->currentIndex();
}

int CComboBox::SetCurSel(int index)
{
    QComboBox *box = combo(this);
    if (!box)
        return CB_ERR;
    // Any out-of-range index, -1 included, clears the selection; an editable box also has its edit
    // text emptied, so the field does not keep showing the old item.
    if (index < 0 || index >= box->count()) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(QString());
        return CB_ERR;
    }
    box->setCurrentIndex(index);
    return index;
}

void CComboBox::ResetContent()
{
    if (QComboBox *box = combo(this)) {
        box->clear();
        if (box->isEditable())
            box->setEditText(QString());
    }
}

int CComboBox::AddString(LPCSTR text)
{
    QComboBox *box = combo(this);
    if (!box)
        return CB_ERR;
    // The toolkit selects the first item added to an empty list; the
    // original control leaves the selection alone.
    const int selected = box->currentIndex();
    // Saved so that undoing the toolkit's automatic selection also puts back what the edit field
    // showed.
    const QString editText = box->isEditable() ? box->currentText() : QString();
    box->addItem(QString::fromUtf8(text ? text : ""));
    if (selected < 0 && box->currentIndex() >= 0) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(editText);
    }
    return box->count() - 1;
}

int CComboBox::GetLBText(int index, LPSTR buffer) const
{
    QComboBox *box = combo(this);
    if (!box || index < 0 || index >= box->count() || !buffer)
        return CB_ERR;
    const std::string text = box->itemText(index).toStdString();
    // Copies the text with its terminating null, so the caller's buffer must hold at least the
    // returned length plus one byte.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

void CComboBox::GetLBText(int index, CString &text) const
{
    QComboBox *box = combo(this);
    // An invalid index or a missing widget yields an empty string, not an error.
    text = box && index >= 0 && index < box->count() ? box->itemText(index).toStdString() : std::string();
}
