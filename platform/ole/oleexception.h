// The exceptions that automation calls raise. The program catches none of
// them: the framework's default handling of a message handler reports what()
// in its error box.
#pragma once

#include "ole/oleerror.h"

#include <stdexcept>
#include <string>

// A failing COM call, identified by its status code.
class COleException : public std::runtime_error {
public:
    explicit COleException(SCODE sc = S_OK);
    // Throws for a failure code, returns for a success code.
    static void Check(HRESULT hr);

    SCODE m_sc;
};

// An error the server itself described (Invoke returned DISP_E_EXCEPTION).
class COleDispatchException : public std::runtime_error {
public:
    COleDispatchException(const std::string &description, const std::string &source, WORD code, SCODE sc);

    WORD m_wCode;
    SCODE m_scError;
    std::string m_strSource;
    std::string m_strDescription;
};
