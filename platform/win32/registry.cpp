#include "win32/registry.h"

#include "win32/devicemap.h"
#include "win32/error.h"
#include "win32/handle.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The key holds a snapshot taken when it was opened, as an enumeration of an
// open key does not see ports come and go halfway.
class SerialCommKey final : public win32::KernelObject {
public:
    std::vector<win32::SerialCommValue> values;
};

std::mutex g_testValuesLock;
std::optional<std::vector<win32::SerialCommValue>> g_testValues;

std::vector<win32::SerialCommValue> currentValues()
{
    {
        std::lock_guard lock(g_testValuesLock);
        if (g_testValues)
            return *g_testValues;
    }
    // Each value is named after the device's node alone ("\Device\ttyUSB0",
    // "\Device\com3" for a link of the map), short as the system's names
    // are: a reader's buffer for the name need not hold the folders.
    std::vector<win32::SerialCommValue> values;
    for (const win32::SerialPortEntry &port : win32::PresentSerialPorts()) {
        const std::string node = port.device.substr(port.device.rfind('/') + 1);
        values.push_back({"\\Device\\" + node, "COM" + std::to_string(port.number)});
    }
    return values;
}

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
    object->values = currentValues();
    if (object->values.empty())
        return ERROR_FILE_NOT_FOUND;
    *result = reinterpret_cast<HKEY>(win32::InsertHandle(std::move(object)));
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD, LPDWORD type, BYTE *data,
                   LPDWORD dataLength)
{
    auto object = win32::LookupHandleAs<SerialCommKey>(reinterpret_cast<HANDLE>(key));
    if (!object)
        return ERROR_INVALID_HANDLE;
    if (!valueName || !valueNameLength || (data && !dataLength))
        return ERROR_INVALID_PARAMETER;
    if (index >= object->values.size())
        return ERROR_NO_MORE_ITEMS;
    const win32::SerialCommValue &value = object->values[index];
    if (type)
        *type = REG_SZ;
    LONG result = copyOut(value.name, valueName, valueNameLength, false);
    if (result != ERROR_SUCCESS)
        return result;
    if (dataLength) {
        if (data)
            return copyOut(value.data, reinterpret_cast<char *>(data), dataLength, true);
        *dataLength = static_cast<DWORD>(value.data.size() + 1);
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

void win32::SetSerialCommValuesForTesting(std::optional<std::vector<SerialCommValue>> values)
{
    std::lock_guard lock(g_testValuesLock);
    g_testValues = std::move(values);
}
