// The framework's exception root. Handlers that let one escape have it
// reported by the framework's default error box (see WindowData).
#pragma once

#include "win32/winuser.h"

#include <string>

class CException {
public:
    virtual ~CException() = default;

    // Copies the error text into `buffer`; false when there is none.
    virtual BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, UINT *helpContext = nullptr) const;
    // Shows the error text in the application message box.
    virtual int ReportError(UINT type = MB_OK, UINT messageId = 0) const;
    // Frees an exception thrown by pointer.
    void Delete() { delete this; }
};

// An exception with a plain text, for stand-ins that report a failure.
class CSimpleException : public CException {
public:
    explicit CSimpleException(std::string message) : m_message(std::move(message)) {}
    BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, UINT *helpContext = nullptr) const override;

private:
    std::string m_message;
};
