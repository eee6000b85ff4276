#pragma once

#include <string>

// Checks that tell a person what is missing before the show opens its window.
namespace StartupCheck {

// Empty when folder is a directory under the working directory; else the line saying where the
// program looked and what to do.
std::string dataFolder(const char *folder);

// The line for a video start that failed: no display when display (the DISPLAY variable) is
// null or empty, else that display could not be opened; sdlReason is SDL's own error text.
std::string display(const char *display, const char *sdlReason);

}  // namespace StartupCheck
