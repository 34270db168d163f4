/*
 * Provides the exceptions' error text and their default report: the base class has no text,
 * CSimpleException copies its message, and ReportError shows the text in the application message
 * box.
 */
#include "mfc/exception.h"

#include "mfc/winapp.h"

#include <cstring>

namespace {
// Text of the default box when an exception carries no text of its own.
constexpr const char *kUnknownError = "An unexpected error occurred in the application.";
} // namespace

BOOL CException::GetErrorMessage(LPSTR buffer, UINT maxChars, UINT *helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (buffer && maxChars > 0)
        buffer[0] = '\0';
    return FALSE;
}

int CException::ReportError(UINT type, UINT) const
{
    char text[512];
    // With no text, the fixed fallback message is shown instead.
    if (!GetErrorMessage(text, sizeof text) || text[0] == '\0')
        std::strcpy(text, kUnknownError);
    return AfxMessageBox(text, type);
}

BOOL CSimpleException::GetErrorMessage(LPSTR buffer, UINT maxChars, UINT *helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxChars == 0)
        return FALSE;
    // At most maxChars - 1 characters are copied and the buffer is terminated, so a longer message
    // is cut: with maxChars 4, "abcdef" gives "abc".
    std::strncpy(buffer, m_message.c_str(), maxChars - 1);
    buffer[maxChars - 1] = '\0';
    return TRUE;
}
