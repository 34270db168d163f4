/*
 * Implements CString's formatting, resource loading, searching and slicing over the std::string it
 * holds, clamping out-of-range positions instead of failing.
 */
#include "mfc/cstring.h"

#include "mfc/resources.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void CString::Format(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf consumes a va_list, so the sizing pass uses a copy and the writing pass uses the
    // original.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting error leaves the string empty.
    if (length < 0) {
        m_text.clear();
    } else {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        m_text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
}

BOOL CString::LoadString(UINT id)
{
    const char *text = mfc::FindString(id);
    m_text = text ? text : "";
    // An empty resource counts as missing, though the string is set either way.
    return text != nullptr && *text != '\0';
}

int CString::Find(char ch, int start) const
{
    // A start equal to the length is allowed and just finds nothing.
    if (start < 0 || start > GetLength())
        return -1;
    const size_t pos = m_text.find(ch, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char *sub, int start) const
{
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const size_t pos = m_text.find(sub, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    // Walk forward character by character so that a byte inside a multi-byte
    // (UTF-8 here) character is never taken for `ch`.
    int found = -1;
    size_t i = 0;
    while (i < m_text.size()) {
        const unsigned char lead = static_cast<unsigned char>(m_text[i]);
        if (static_cast<char>(lead) == ch)
            found = static_cast<int>(i);
        size_t step = 1;
        // The lead byte gives the character's length: 4 bytes from 0xF0, 3 from 0xE0, 2 from 0xC0.
        // For example, in "é/" the lead 0xC3 steps 2, so '/' is found at 2.
        if (lead >= 0xF0)
            step = 4;
        else if (lead >= 0xE0)
            step = 3;
        else if (lead >= 0xC0)
            step = 2;
        i += step;
    }
    return found;
}

CString CString::Left(int count) const
{
    if (count <= 0)
        return CString();
    // substr stops at the end, so Left(10) of "abc" gives "abc".
    return CString(m_text.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const
{
    if (first < 0)
        first = 0;
    // A negative first counts from 0, and a start at or past the end gives an empty string.
    if (first >= GetLength())
        return CString();
    return CString(m_text.substr(static_cast<size_t>(first)));
}

CString CString::Mid(int first, int count) const
{
    if (first < 0)
        first = 0;
    if (first >= GetLength() || count <= 0)
        return CString();
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const
{
    if (count <= 0)
        return CString();
    if (count >= GetLength())
        return *this;
    return CString(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}
