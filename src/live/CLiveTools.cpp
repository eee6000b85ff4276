/*
 * Bundles the navigator, the live reload and the readout for one show. F1 toggles the readout and
 * is consumed; other events go to the navigator, whose answer is returned.
 */
#include "live/CLiveTools.h"

#include <SDL/SDL.h>

CLiveTools::CLiveTools(CDemo *demo, CTextureManager *textures, const std::string &scriptPath,
                       const std::string &imageFolder, const std::string &fontFolder)
    : navigator(demo), reload(demo, textures, scriptPath, imageFolder), readout(demo, &navigator, fontFolder.c_str())
{
}

bool CLiveTools::handleEvent(const SDL_Event &event)
{
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1) {
        readout.toggle();
        return true;
    }
    return navigator.handleEvent(event);
}
