// The record list: a report-view list control with in-place editing of its
// cells.
#pragma once

#include "mfc/afxcmn.h"

class CEditListCtrl : public CListCtrl {
public:
    CEditListCtrl() = default;
};
