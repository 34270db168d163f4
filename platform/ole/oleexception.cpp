/*
 * Turns status codes into exceptions with readable what() texts. COleException maps its code to a
 * fixed text from a small table, or else to the code in hex. COleDispatchException prefers the
 * server's own description and falls back to the same text.
 */
#include "ole/oleexception.h"

#include <cstdio>

namespace {

struct KnownCode {
    HRESULT code;
    const char *text;
};

// Texts for the codes this subset produces; others are shown by number.
const KnownCode kKnownCodes[] = {
    {E_NOTIMPL, "Not implemented."},
    {E_POINTER, "Invalid pointer."},
    {E_FAIL, "Unspecified error."},
    {E_UNEXPECTED, "Catastrophic failure."},
    {E_OUTOFMEMORY, "Not enough memory."},
    {E_INVALIDARG, "The parameter is incorrect."},
    {DISP_E_MEMBERNOTFOUND, "Member not found."},
    {DISP_E_PARAMNOTFOUND, "Parameter not found."},
    {DISP_E_TYPEMISMATCH, "Type mismatch."},
    {DISP_E_NONAMEDARGS, "Does not support named arguments."},
    {DISP_E_BADVARTYPE, "Bad variable type."},
    {DISP_E_BADINDEX, "Invalid index."},
    {DISP_E_EXCEPTION, "Exception occurred."},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
    {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional."},
    {CO_E_NOTINITIALIZED, "CoInitialize has not been called."},
    {CO_E_CLASSSTRING, "Invalid class string."},
    {CO_E_SERVER_EXEC_FAILURE, "Server execution failed."},
};

// A linear search over the short table. A code that is not listed is printed as eight hex digits.
std::string TextOf(SCODE sc)
{
    for (const KnownCode &known : kKnownCodes) {
        if (known.code == sc)
            return known.text;
    }
    // The formatted text is 21 characters plus its terminator, well within the 48 bytes.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "OLE error 0x%08X.", static_cast<unsigned>(sc));
    return buffer;
}

} // namespace

// m_sc keeps the raw code for callers that need to test it as well as show what().
COleException::COleException(SCODE sc) : std::runtime_error(TextOf(sc)), m_sc(sc) {}

// S_FALSE and other success codes return without throwing.
void COleException::Check(HRESULT hr)
{
    if (FAILED(hr))
        throw COleException(static_cast<SCODE>(hr));
}

// An empty description from the server falls back to the text for sc in what(), while
// m_strDescription keeps the empty text.
COleDispatchException::COleDispatchException(const std::string &description, const std::string &source, WORD code,
                                             SCODE sc)
    : std::runtime_error(description.empty() ? TextOf(sc) : description), m_wCode(code), m_scError(sc),
      m_strSource(source), m_strDescription(description)
{
}
