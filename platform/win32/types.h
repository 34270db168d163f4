// The basic Win32 types and constants that the program's code is written
// against. Only what the program (and its stand-ins) use is declared here.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// uint32_t rather than unsigned long keeps DWORD at 32 bits where long has 64, so INFINITE and
// MAXDWORD (0xFFFFFFFF) are its largest value.
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int INT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef char CHAR;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef const char *LPCSTR;
typedef char *LPSTR;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef DWORD *LPDWORD;
typedef long HRESULT;

typedef void *HANDLE;
typedef HANDLE HLOCAL;
// Each window-system handle points to its own incomplete struct, so passing an HDC where an HWND
// is wanted fails to compile. HANDLE, a plain void pointer, takes any pointer.
typedef struct HWND__ *HWND;
typedef struct HICON__ *HICON;
typedef HICON HCURSOR;
typedef struct HDC__ *HDC;
typedef struct HMENU__ *HMENU;
typedef struct HINSTANCE__ *HINSTANCE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// This value has all bits set, from -1, and is distinct from nullptr, which is why CreateFileA's
// failure is tested against it and not against null.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INFINITE 0xFFFFFFFFu

// Each argument is cut to a byte first: MAKEWORD(0x34, 0x12) is 0x1234, and MAKEWORD(0x1FF, 0) is
// 0x00FF.
#define MAKEWORD(lo, hi) (static_cast<WORD>((static_cast<BYTE>(lo)) | (static_cast<WORD>(static_cast<BYTE>(hi)) << 8)))
#define MAKELONG(lo, hi)                                                                                               \
    (static_cast<LONG>((static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16)))
// These macros name DWORD_PTR_T, which is declared below. A macro is expanded where it is used, so
// they work in any use after that typedef. HIWORD(0x12345678) is 0x1234.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR_T>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR_T>(l) >> 16) & 0xFFFF))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR_T>(w) & 0xFF))
typedef uintptr_t DWORD_PTR_T;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT *LPRECT;

struct POINT {
    LONG x;
    LONG y;
};

#define MAXDWORD 0xFFFFFFFFu

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES *LPSECURITY_ATTRIBUTES;

// Internal holds the operation's status (0, a Windows error code, or
// STATUS_PENDING while it runs); InternalHigh the bytes transferred.
struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
typedef OVERLAPPED *LPOVERLAPPED;
#define STATUS_PENDING 0x00000103u
