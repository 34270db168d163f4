// The program's own file and the process's current directory.
#pragma once

#include "win32/types.h"

typedef HINSTANCE HMODULE;

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126u
#endif

// The full path of the running program's file when hModule is NULL; other
// modules are not known here (0, ERROR_MOD_NOT_FOUND). A path that does not
// fit is cut to nSize - 1 characters and a NUL; the result is then nSize and
// the last error ERROR_INSUFFICIENT_BUFFER. Otherwise the result is the
// path's length without the NUL.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// The current directory, without a trailing '/' (except for the root). The
// result is its length without the NUL when it fits; when it does not, the
// buffer is left alone and the result is the size needed, NUL included; on
// failure (the directory was removed, for instance) it is 0 with the error.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
