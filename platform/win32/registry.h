// The registry, read only, and only the list of serial ports under
// HKEY_LOCAL_MACHINE "Hardware\DeviceMap\SerialComm": one value per port
// present, named after its device node, whose data is the port's name
// ("COM3"). The list comes from the device map (win32/devicemap.h), so the
// ports listed are the ports CreateFileA opens.
#pragma once

#include "win32/types.h"

typedef struct HKEY__ *HKEY;
typedef HKEY *PHKEY;
typedef DWORD REGSAM;

#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
#define KEY_QUERY_VALUE 0x0001u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_READ 0x20019u
#define REG_SZ 1u

// Results are Windows error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when
// no port is present, as on a machine without serial ports).
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                   LPDWORD type, BYTE *data, LPDWORD dataLength);
LONG RegCloseKey(HKEY key);
