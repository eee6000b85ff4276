/*
 * Builds the messages for a show that cannot start. dataFolder returns an empty string when the
 * folder exists, so its caller must test for that; display does no check itself and returns a
 * message on each call.
 */
#include "demo/StartupCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace StartupCheck {

std::string dataFolder(const char *folder)
{
    struct stat info;
    // stat follows symbolic links, so a link to a folder passes, while a plain file of that name
    // does not.
    if (stat(folder, &info) == 0 && S_ISDIR(info.st_mode))
        return "";
    char here[PATH_MAX];
    const std::string where = getcwd(here, sizeof here) ? here : "the working directory";
    return "zorv: no \"" + std::string(folder) + "\" folder in " + where +
           "; start the show from the folder that holds it (the repository root), for example with ./run.sh";
}

std::string display(const char *display, const char *sdlReason)
{
    const std::string reason = sdlReason && *sdlReason ? sdlReason : "unknown error";
    if (!display || !*display)
        return "zorv: no display (DISPLAY is not set; SDL: " + reason +
               "); start it inside an X session, or with ./run.sh, which uses Xvfb when there is none";
    return "zorv: cannot open the display \"" + std::string(display) + "\" (SDL: " + reason + ")";
}

}  // namespace StartupCheck
