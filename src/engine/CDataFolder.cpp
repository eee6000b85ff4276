#include "engine/CDataFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/ShowPaths.h"

// The install layout comes from the build (CMake); this stands in when built without it.
#ifndef ZORV_DATA_FROM_BIN
#define ZORV_DATA_FROM_BIN "../share/zorv/data"
#endif

namespace {

constexpr const char *kOverrideVariable = "ZORV_DATA";
constexpr const char *kSelfLink = "/proc/self/exe";
constexpr const char *kSourceDataLink = "zorv-source-data";  // at a build tree's top, to its sources' data/ (CMake)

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

// The data/ of the sources that the build tree holding executable was built from: the target of the link in the
// nearest folder above it that has one; "" when it lies in no build tree.
std::string sourceDataOfBuildTree(const std::string &executable)
{
    for (std::filesystem::path dir = std::filesystem::path(executable).parent_path(); !dir.empty();
         dir = dir.parent_path()) {
        std::error_code missing;
        const std::filesystem::path target = std::filesystem::read_symlink(dir / kSourceDataLink, missing);
        if (!missing)
            return target.string();
        if (dir == dir.root_path())
            break;
    }
    return "";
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
        const std::string sourceData = sourceDataOfBuildTree(executable);
        if (!sourceData.empty())
            found.push_back(Place{sourceData, sourceData, "this build's source tree"});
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
