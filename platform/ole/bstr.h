// Length-prefixed UTF-16 strings as automation passes them, and the
// conversion from the program's 8-bit texts (UTF-8 here, where Windows used
// the ANSI code page).
#pragma once

#include "win32/types.h"

#include <string>

typedef char16_t OLECHAR;
typedef OLECHAR *BSTR;
typedef const OLECHAR *LPCOLESTR;

BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// Malformed input becomes U+FFFD rather than being dropped, so a damaged text
// still shows where it was damaged.
std::u16string Utf8ToUtf16(const std::string &text);
std::string Utf16ToUtf8(const char16_t *text, size_t length);
void AppendUtf16AsUtf8(std::string &out, const char16_t *text, size_t length);

BSTR SysAllocStringFromAnsi(LPCSTR text);
std::string BstrToAnsi(BSTR text);
