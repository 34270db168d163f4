/*
 * Finds the user's documents folder from the XDG user-dirs file, makes it when it is missing and
 * claims a new, uniquely named .xlsx file there. Failures are runtime errors that name the folder
 * and the reason.
 */
#include "excel/reportfolder.h"

#include "win32/homefolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace excel {

namespace {

std::mutex g_mutex;
std::string g_folderForTesting;

// Bytes of a name kept in a file name, well below the 255 a name may have,
// so that the date and a counter still fit.
constexpr size_t kMaxNameBytes = 120;

std::string HomeFolder()
{
    std::string home = win32::HomeFolder();
    if (home.empty())
        throw std::runtime_error("The report could not be written: the home folder is not known.");
    return home;
}

std::string WhyFailed(int error)
{
    // Both a full quota and a full device read as a full disk; any other error uses the system's
    // wording.
    if (error == ENOSPC || error == EDQUOT)
        return "the disk is full";
    return std::strerror(error);
}

std::runtime_error FolderError(const std::string &folder, int error)
{
    return std::runtime_error("The report could not be written to the folder " + folder + ": " + WhyFailed(error) +
                              ".");
}

// Creates the missing folders of the path; those that exist keep their
// permissions.
void MakeFolder(const std::string &folder)
{
    // The search starts at 1 so the root's slash makes no empty part: "/home/a/Docs" tries
    // "/home", then "/home/a", then itself.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            throw FolderError(folder, errno);
        if (slash == std::string::npos)
            break;
    }
    // An existing plain file also gives EEXIST, so the whole path is checked to be a folder.
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
        throw FolderError(folder, errno);
    if (!S_ISDIR(info.st_mode))
        throw FolderError(folder, ENOTDIR);
}

// The name without slashes and control characters, which a file name cannot
// hold or a person cannot read, cut to whole UTF-8 characters.
std::string FileNamePart(const std::string &name)
{
    std::string out;
    for (unsigned char c : name)
        out += c == '/' || c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    if (out.size() > kMaxNameBytes) {
        size_t cut = kMaxNameBytes;
        // Steps back off UTF-8 continuation bytes so that the cut falls before a character's first
        // byte, never inside it.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    // A leading dot would hide the file.
    size_t first = out.find_first_not_of(". ");
    size_t last = out.find_last_not_of(' ');
    // A name that is empty or holds nothing but dots and spaces becomes "Report".
    return first == std::string::npos ? "Report" : out.substr(first, last - first + 1);
}

std::string Now()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H.%M", &local);
    return text;
}

} // namespace

std::string DocumentsFolder(const std::string &home, const std::string &configHome)
{
    std::ifstream dirs(configHome + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(dirs, line)) {
        // Only a line of the form XDG_DOCUMENTS_DIR="..." counts; a missing file reads as no
        // lines.
        if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // Trailing slashes go, but a lone "/" stays: "$HOME/Docs/" with home /home/a gives
        // /home/a/Docs.
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        if (!value.empty() && value[0] == '/' && value != home)
            return value;
    }
    return home + "/Documents";
}

std::string ReportFolder()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_folderForTesting.empty())
            return g_folderForTesting;
    }
    const std::string home = HomeFolder();
    const char *config = std::getenv("XDG_CONFIG_HOME");
    // An XDG_CONFIG_HOME that is empty or not absolute is ignored.
    return DocumentsFolder(home, config && *config == '/' ? std::string(config) : home + "/.config");
}

void SetReportFolderForTesting(const std::string &folder)
{
    std::lock_guard lock(g_mutex);
    g_folderForTesting = folder;
}

std::string NewReportFile(const std::string &name)
{
    const std::string folder = ReportFolder();
    MakeFolder(folder);
    const std::string stem = folder + "/" + FileNamePart(name) + " " + Now();
    for (int copy = 1;; ++copy) {
        std::string path = stem + (copy == 1 ? std::string() : " (" + std::to_string(copy) + ")") + ".xlsx";
        // O_EXCL makes the check and the creation one step, so a file that someone else makes in
        // the meantime is never taken over.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        // Only a name that is already taken moves on to the next copy number; any other error ends
        // the search.
        if (errno != EEXIST)
            throw FolderError(folder, errno);
    }
}

} // namespace excel
