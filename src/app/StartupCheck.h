#pragma once

#include <string>
#include <vector>

#include "engine/CDataFolder.h"

// Checks that tell a person what is missing before the show opens its window.
namespace StartupCheck {

// Chooses the first of places that is a folder as the show's data folder (CDataFolder) and returns ""; when none
// is, the line for program saying every place it looked and what to do.
std::string dataFolder(const char *program, const std::vector<CDataFolder::Place> &places);

// The line for a video start that failed: no display when display (the DISPLAY variable) is
// null or empty, else that display could not be opened; sdlReason is SDL's own error text.
std::string display(const char *display, const char *sdlReason);

}  // namespace StartupCheck
