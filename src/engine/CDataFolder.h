#pragma once

#include <string>
#include <vector>

// Where the show's data folder really lies. The code names its files "data/..." (ShowPaths); the points that open
// them map those names onto the folder chosen once at start-up, so a run from the folder that holds data/ reads
// the very names it always did.
class CDataFolder
{
public:
    // One place to look for the data folder, and why it is looked at.
    struct Place
    {
        std::string folder;  // as it is opened: relative ("data") or absolute
        std::string shown;   // as the missing-data line names it (absolute)
        std::string why;
    };

    // The places in the order they are tried: ZORV_DATA alone when override is set and not empty; else data/ in
    // workingDir, then share/zorv/data beside the program's bin folder (executable, an absolute path, "" when
    // unknown), then the source tree's data/ when executable lies in a build tree (whose top holds the link to it).
    static std::vector<Place> places(const char *override, const std::string &workingDir, const std::string &executable);
    // Chooses the first place that is a folder for this process; false when none is.
    static bool choose(const std::vector<Place> &candidates);
    // This process's places, from ZORV_DATA, the working directory and /proc/self/exe.
    static std::vector<Place> placesOfThisProcess();

    // The chosen folder ("data" until choose found another).
    static const std::string &folder();
    // name with its leading "data" replaced by the chosen folder; names outside "data/" come back unchanged.
    static std::string resolve(const std::string &name);

private:
    // Set at start-up, before any other thread runs. Global: the timeline, the scenes and the caches that open
    // files are built without arguments, and each resolves its names here.
    static std::string chosen;
};
