/*
 * Makes a fresh temporary folder, points PM_SERIAL_DEVICE_MAP at it for the object's lifetime, and
 * fills it with com<number> symbolic links to device paths. The destructor puts back the
 * variable's earlier value, or removes the variable, and deletes the folder with its links,
 * ignoring errors.
 */
#include "devicemapfolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

DeviceMapFolder::DeviceMapFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pm-devices-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so afterwards pattern holds the created folder's name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    if (const char *previous = std::getenv("PM_SERIAL_DEVICE_MAP")) {
        m_hadPrevious = true;
        m_previous = previous;
    }
    ::setenv("PM_SERIAL_DEVICE_MAP", m_path.c_str(), 1);
}

DeviceMapFolder::~DeviceMapFolder()
{
    if (m_hadPrevious)
        ::setenv("PM_SERIAL_DEVICE_MAP", m_previous.c_str(), 1);
    else
        ::unsetenv("PM_SERIAL_DEVICE_MAP");
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

void DeviceMapFolder::Link(unsigned number, const std::string &device)
{
    // Removing first lets Link repoint a number that is already linked, since create_symlink
    // throws when the link exists.
    Unlink(number);
    std::filesystem::create_symlink(device, m_path + "/com" + std::to_string(number));
}

void DeviceMapFolder::Unlink(unsigned number)
{
    std::error_code error;
    std::filesystem::remove(m_path + "/com" + std::to_string(number), error);
}

} // namespace testsupport
