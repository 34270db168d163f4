// The framework's diagnostic checks. In a diagnostic (debug) build a failed
// check writes a trace line naming the source file and line to the debug
// output and the program goes on; elsewhere ASSERT does nothing and VERIFY
// only evaluates its expression.
#pragma once

#include "win32/message.h"

#include <string>

namespace mfc {

inline void ReportFailedCheck(const char *file, int line)
{
    std::string name = file ? file : "";
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    OutputDebugStringA((name + "(" + std::to_string(line) + ") : assertion failed\n").c_str());
}

} // namespace mfc

#ifdef NDEBUG
#define ASSERT(expr) static_cast<void>(0)
#define VERIFY(expr) static_cast<void>(expr)
#else
#define ASSERT(expr) ((expr) ? static_cast<void>(0) : mfc::ReportFailedCheck(__FILE__, __LINE__))
#define VERIFY(expr) ASSERT(expr)
#endif
