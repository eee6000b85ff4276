/*
 * Turns the paths a CFileWatcher reports into reloads of the script or of single images. The
 * constructor resolves both locations to the paths they are opened by and watches those, so
 * apply() can compare reported paths as plain text.
 */
#include "live/CLiveReload.h"

#include <cstdio>
#include <vector>

#include "demo/CDemo.h"
#include "engine/CDataFolder.h"
#include "engine/CTextureManager.h"

namespace {

constexpr const char *kImageSuffix = ".png";

// The folder part of path ("." for a bare name).
std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> watchedFolders(const std::string &scriptPath, const std::string &imageFolder)
{
    std::vector<std::string> folders{folderOf(scriptPath)};
    // A folder shared by script and images is listed once.
    if (imageFolder != folders[0])
        folders.push_back(imageFolder);
    return folders;
}

}  // namespace

// watcher is built from scriptFile and imageFiles, so it must stay declared after them.
CLiveReload::CLiveReload(CDemo *demo, CTextureManager *textures, const std::string &scriptPath,
                         const std::string &imageFolder)
    : demo(demo), textures(textures), scriptFile(CDataFolder::resolve(scriptPath)), imageFolder(imageFolder),
      imageFiles(CDataFolder::resolve(imageFolder)), watcher(watchedFolders(scriptFile, imageFiles))
{
}

void CLiveReload::apply()
{
    if (!watcher.hasChanges())
        return;
    bool imagesChanged = false;
    for (const std::string &path : watcher.takeChanges()) {
        if (path == scriptFile) {
            demo->reloadScript(path.c_str());
        } else if (folderOf(path) == imageFiles && endsWith(path, kImageSuffix)) {
            // Images the show never loaded are not read; a failed decode has said so on stderr.
            const std::string name = imageFolder + path.substr(imageFiles.size());
            // The texture manager is asked by the show's own name: with "data/img" opened as
            // "/srv/data/img", the path "/srv/data/img/sky.png" becomes "data/img/sky.png".
            if (textures->reload(name.c_str()) == CTextureManager::Reload::Reloaded) {
                std::printf("reloaded %s\n", path.c_str());
                imagesChanged = true;
            }
        }
    }
    // Called once per batch, however many images were reloaded.
    if (imagesChanged)
        demo->imagesReloaded();
    std::fflush(stdout);
}
