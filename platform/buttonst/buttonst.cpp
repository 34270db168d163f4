/*
 * Keeps the flat flag in the object and applies it to the underlying QPushButton whenever one
 * exists, so a setting made before the button is subclassed still takes effect.
 */
#include "buttonst/buttonst.h"

#include <QPushButton>

CButtonST::CButtonST() = default;

CButtonST::~CButtonST() = default;

void CButtonST::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // The kit's buttons start flat.
    SetFlat(m_bIsFlat, FALSE);
}

DWORD CButtonST::SetIcon(HICON iconIn, HICON)
{
    CButton::SetIcon(iconIn);
    // The icon is passed on even when null; only the return value reports that a null one was
    // given.
    return iconIn ? BTNST_OK : BTNST_INVALIDRESOURCE;
}

DWORD CButtonST::SetFlat(BOOL flat, BOOL repaint)
{
    m_bIsFlat = flat;
    if (auto *button = qobject_cast<QPushButton *>(Widget())) {
        button->setFlat(flat != FALSE);
        if (repaint)
            Invalidate();
    }
    return BTNST_OK;
}
