#include "win32/registry.h"

#include "win32/devicemap.h"
#include "win32/error.h"
#include "win32/handle.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The key holds a snapshot taken when it was opened, as an enumeration of an
// open key does not see ports come and go halfway.
class SerialCommKey final : public win32::KernelObject {
public:
    std::vector<win32::SerialPortEntry> ports;
};

bool sameKeyName(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b) {
        const char ca = (*a == '/') ? '\\' : *a;
        if (std::tolower(static_cast<unsigned char>(ca)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

// Copies text with its terminator into a buffer of *length bytes; *length
// gets the size needed (the name counts without its terminator).
LONG copyOut(const std::string &text, char *buffer, LPDWORD length, bool countTerminator)
{
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (*length < needed) {
        *length = countTerminator ? needed : needed - 1;
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, text.c_str(), needed);
    *length = countTerminator ? needed : needed - 1;
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if (key != HKEY_LOCAL_MACHINE || !subKey || !sameKeyName(subKey, "Hardware\\DeviceMap\\SerialComm"))
        return ERROR_FILE_NOT_FOUND;
    auto object = std::make_shared<SerialCommKey>();
    object->ports = win32::PresentSerialPorts();
    if (object->ports.empty())
        return ERROR_FILE_NOT_FOUND;
    *result = reinterpret_cast<HKEY>(win32::InsertHandle(std::move(object)));
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD, LPDWORD type,
                   BYTE *data, LPDWORD dataLength)
{
    auto object = win32::LookupHandleAs<SerialCommKey>(reinterpret_cast<HANDLE>(key));
    if (!object)
        return ERROR_INVALID_HANDLE;
    if (!valueName || !valueNameLength || (data && !dataLength))
        return ERROR_INVALID_PARAMETER;
    if (index >= object->ports.size())
        return ERROR_NO_MORE_ITEMS;
    const win32::SerialPortEntry &port = object->ports[index];
    if (type)
        *type = REG_SZ;
    LONG result = copyOut(port.device, valueName, valueNameLength, false);
    if (result != ERROR_SUCCESS)
        return result;
    if (dataLength) {
        const std::string name = "COM" + std::to_string(port.number);
        if (data)
            return copyOut(name, reinterpret_cast<char *>(data), dataLength, true);
        *dataLength = static_cast<DWORD>(name.size() + 1);
    }
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    auto object = win32::LookupHandleAs<SerialCommKey>(reinterpret_cast<HANDLE>(key));
    if (!object)
        return ERROR_INVALID_HANDLE;
    CloseHandle(reinterpret_cast<HANDLE>(key));
    return ERROR_SUCCESS;
}
