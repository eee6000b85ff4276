#include "engine/CDataFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "engine/ShowPaths.h"

// The install layout and the build tree come from the build (CMake); these stand in when built without them.
#ifndef ZORV_DATA_FROM_BIN
#define ZORV_DATA_FROM_BIN "../share/zorv/data"
#endif
#ifndef ZORV_BUILD_TREE
#define ZORV_BUILD_TREE ""
#endif
#ifndef ZORV_SOURCE_DATA
#define ZORV_SOURCE_DATA ""
#endif

namespace {

constexpr const char *kOverrideVariable = "ZORV_DATA";
constexpr const char *kSelfLink = "/proc/self/exe";

bool isFolder(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// path with "." and "dir/.." taken out, without touching the disk (the place may not exist).
std::string tidy(const std::string &path)
{
    std::string tidied = std::filesystem::path(path).lexically_normal().string();
    if (tidied.size() > 1 && tidied.back() == '/')
        tidied.pop_back();
    return tidied;
}

std::string absoluteIn(const std::string &workingDir, const std::string &path)
{
    return tidy(!path.empty() && path[0] == '/' ? path : workingDir + "/" + path);
}

// True when file lies under folder; both resolved through their links, so a build tree reached by a link matches.
bool liesUnder(const std::string &file, const std::string &folder)
{
    if (folder.empty())
        return false;
    char real[PATH_MAX];
    const std::string root = realpath(folder.c_str(), real) ? real : folder;
    return file.compare(0, root.size() + 1, root + "/") == 0 || file.compare(0, folder.size() + 1, folder + "/") == 0;
}

}  // namespace

std::string CDataFolder::chosen = ShowPaths::kDataFolder;

std::vector<CDataFolder::Place> CDataFolder::places(const char *override, const std::string &workingDir,
                                                    const std::string &executable)
{
    if (override && *override)
        return {Place{override, absoluteIn(workingDir, override), kOverrideVariable}};
    std::vector<Place> found;
    found.push_back(Place{ShowPaths::kDataFolder, absoluteIn(workingDir, ShowPaths::kDataFolder), "the working directory"});
    if (!executable.empty()) {
        const std::string bin = std::filesystem::path(executable).parent_path().string();
        const std::string installed = tidy(bin + "/" + ZORV_DATA_FROM_BIN);
        found.push_back(Place{installed, installed, "installed with the program"});
        if (liesUnder(executable, ZORV_BUILD_TREE))
            found.push_back(Place{ZORV_SOURCE_DATA, ZORV_SOURCE_DATA, "this build's source tree"});
    }
    return found;
}

bool CDataFolder::choose(const std::vector<Place> &candidates)
{
    for (const Place &place : candidates)
        if (isFolder(place.folder)) {
            chosen = place.folder;
            return true;
        }
    return false;
}

std::vector<CDataFolder::Place> CDataFolder::placesOfThisProcess()
{
    char here[PATH_MAX];
    const std::string workingDir = getcwd(here, sizeof here) ? here : ".";
    char self[PATH_MAX];
    const ssize_t length = readlink(kSelfLink, self, sizeof self - 1);
    const std::string executable = length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
    return places(std::getenv(kOverrideVariable), workingDir, executable);
}

const std::string &CDataFolder::folder()
{
    return chosen;
}

std::string CDataFolder::resolve(const std::string &name)
{
    const std::string prefix = ShowPaths::kDataFolder;
    if (name.compare(0, prefix.size(), prefix) != 0 || (name.size() > prefix.size() && name[prefix.size()] != '/'))
        return name;
    return chosen + name.substr(prefix.size());
}
