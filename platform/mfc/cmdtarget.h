// The root of every class with a message map.
#pragma once

#include "mfc/msgmap.h"

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    static const mfc::MessageMap *GetThisMessageMap();

    // Runs the map entry for a command or control notification; true when
    // one was found.
    virtual BOOL OnCmdMsg(UINT id, int code);

protected:
    virtual const mfc::MessageMap *GetMessageMap() const;

    // The first entry for (message, code, id) in this class's map chain.
    const mfc::MessageMapEntry *FindEntry(UINT message, UINT code, UINT id) const;
};
