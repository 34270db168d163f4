#include "excel/reportfolder.h"

#include "win32/homefolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace excel {

namespace {

std::mutex g_mutex;
std::string g_folderForTesting;

std::string HomeFolder()
{
    std::string home = win32::HomeFolder();
    if (home.empty())
        throw std::runtime_error("Cannot find the home folder.");
    return home;
}

std::string DefaultFolder()
{
    const char *cache = std::getenv("XDG_CACHE_HOME");
    std::string base = cache && *cache == '/' ? std::string(cache) : HomeFolder() + "/.cache";
    return base + "/power-meter/reports";
}

std::runtime_error SystemError(const std::string &what, const std::string &path)
{
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno) + ".");
}

// Creates the missing folders of the path, each private to the user, and
// makes sure the last one is a real folder of the user's and no one else's.
void MakePrivateFolder(const std::string &folder)
{
    for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw SystemError("Cannot create the folder", part);
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0)
        throw SystemError("Cannot examine the folder", folder);
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        throw std::runtime_error("The folder " + folder + " is not a folder of this user's.");
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
        throw SystemError("Cannot make private the folder", folder);
}

} // namespace

std::string ReportFolder()
{
    std::lock_guard lock(g_mutex);
    return g_folderForTesting.empty() ? DefaultFolder() : g_folderForTesting;
}

void SetReportFolderForTesting(const std::string &folder)
{
    std::lock_guard lock(g_mutex);
    g_folderForTesting = folder;
}

std::string NewReportFile(const std::string &bookName)
{
    std::string folder = ReportFolder();
    MakePrivateFolder(folder);
    std::string pattern = folder + "/" + bookName + "-XXXXXX.xlsx";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    int fd = mkstemps(path.data(), 5);
    if (fd < 0)
        throw SystemError("Cannot create a file in", folder);
    close(fd);
    return path.data();
}

} // namespace excel
