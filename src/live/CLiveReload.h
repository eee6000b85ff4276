#pragma once

#include <string>

#include "live/CFileWatcher.h"

class CDemo;
class CTextureManager;

// Puts the edits that the show's makers save while it plays on screen: the schedule read again in place of
// the old one, and changed PNG images uploaded into the textures they were loaded into.
class CLiveReload
{
public:
    // Watches the script's folder and the image folder from now on, both named as the show names its files
    // ("data/..."), wherever the data folder lies.
    CLiveReload(CDemo *demo, CTextureManager *textures, const std::string &scriptPath, const std::string &imageFolder);
    CLiveReload(const CLiveReload &) = delete;
    CLiveReload &operator=(const CLiveReload &) = delete;

    // Once per frame: applies each change on disk reported since the last call, one line on stdout for each
    // reload that took effect; nothing but one atomic read when nothing changed.
    void apply();
    // True when changes wait to be applied.
    bool hasChanges() const { return watcher.hasChanges(); }

private:
    CDemo *demo;
    CTextureManager *textures;
    std::string scriptFile;   // the script as it is opened
    std::string imageFolder;  // as the texture cache names its images
    std::string imageFiles;   // the image folder as it is opened
    CFileWatcher watcher;
};
