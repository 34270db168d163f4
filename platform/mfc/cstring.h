// The framework's 8-bit string as the program uses it: a value type that
// converts to const char*, formats printf-style, and loads string resources.
#pragma once

#include "win32/types.h"

#include <string>

class CString {
public:
    CString() = default;
    CString(const char *text) : m_text(text ? text : "") {}
    CString(const std::string &text) : m_text(text) {}
    CString(const char *text, int length) : m_text(text, static_cast<size_t>(length)) {}

    operator const char *() const { return m_text.c_str(); }
    const std::string &str() const { return m_text; }

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    void Format(const char *format, ...);
    // Loads string resource `id`; false (and an empty string) when it is missing.
    BOOL LoadString(UINT id);

    int Find(char ch, int start = 0) const;
    int Find(const char *sub, int start = 0) const;
    // Last position of `ch`, stepping over the trail bytes of multi-byte
    // characters as the ANSI reverse search does; -1 when absent.
    int ReverseFind(char ch) const;
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;

    CString &operator=(const char *text)
    {
        m_text = text ? text : "";
        return *this;
    }
    CString &operator+=(const CString &other)
    {
        m_text += other.m_text;
        return *this;
    }
    CString &operator+=(const char *text)
    {
        m_text += text ? text : "";
        return *this;
    }
    CString &operator+=(char ch)
    {
        m_text += ch;
        return *this;
    }
    friend CString operator+(const CString &a, const CString &b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString &a, const char *b) { return CString(a.m_text + (b ? b : "")); }
    friend CString operator+(const char *a, const CString &b) { return CString((a ? a : "") + b.m_text); }
    friend bool operator==(const CString &a, const CString &b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString &a, const char *b) { return a.m_text == (b ? b : ""); }

private:
    std::string m_text;
};
