// The registry, read only, and only the list of serial ports under
// HKEY_LOCAL_MACHINE "Hardware\DeviceMap\SerialComm": one value per port
// present, named after its device node ("\Device\ttyUSB0"), whose data is
// the port's name ("COM3"). The list comes from the device map
// (win32/devicemap.h), so the ports listed are the ports CreateFileA opens.
#pragma once

#include "win32/types.h"

#include <optional>
#include <string>
#include <vector>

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
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD reserved, LPDWORD type,
                   BYTE *data, LPDWORD dataLength);
LONG RegCloseKey(HKEY key);

namespace win32 {

// One value of the serial port key: the device's name and the port's name.
struct SerialCommValue {
    std::string name;
    std::string data;
};

// Tests: from now on the key lists `values`, in this order, in place of the
// device map's ports (names of any length, as another system's drivers may
// report them); std::nullopt lists the device map again.
void SetSerialCommValuesForTesting(std::optional<std::vector<SerialCommValue>> values);

} // namespace win32
