/*
 * Words the errors for a missing data folder and for a display that does not open. Both functions
 * return the text instead of printing it, and dataFolder also makes the choice of folder, with an
 * empty string meaning success.
 */
#include "app/StartupCheck.h"

namespace StartupCheck {

std::string dataFolder(const char *program, const std::vector<CDataFolder::Place> &places)
{
    if (CDataFolder::choose(places))
        return "";
    std::string line = std::string(program) + ": found no data folder; looked in ";
    for (size_t i = 0; i < places.size(); ++i)
        line += (i ? ", " : "") + places[i].shown + " (" + places[i].why + ")";
    return line + "; start the show from the folder that holds data/ (./run.sh does), or name the folder "
                  "with ZORV_DATA=DIR";
}

std::string display(const char *display, const char *sdlReason)
{
    // The null test must come first, as a std::string cannot be built from a null pointer.
    const std::string reason = sdlReason && *sdlReason ? sdlReason : "unknown error";
    if (!display || !*display)
        return "zorv: no display (DISPLAY is not set; SDL: " + reason +
               "); start it inside an X session, or with ./run.sh, which uses Xvfb when there is none";
    return "zorv: cannot open the display \"" + std::string(display) + "\" (SDL: " + reason + ")";
}

}  // namespace StartupCheck
