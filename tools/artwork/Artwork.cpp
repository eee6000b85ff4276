/*
 * Ties each output file to its storage layout and to the function that paints it. The rows hold
 * plain function pointers, so building the table paints nothing: work starts when a caller invokes
 * paint with the fonts and a scale. The last flag of a row says whether larger variants exist, and
 * variantFolder gives the folder name that goes with such a scale.
 */
#include "Artwork.h"

#include "GridTexture.h"
#include "HeightMap.h"
#include "IceTexture.h"
#include "Overlays.h"
#include "ParticleSprite.h"
#include "PillarTextures.h"
#include "TextImages.h"
#include "TitleArt.h"
#include "WoodTexture.h"

const std::vector<Artwork> &artworkCatalog()
{
    // Built on the first call and kept from then on, so the returned reference stays valid and
    // callers share one list. A new row needs its fields in the order of Artwork's members.
    static const std::vector<Artwork> catalog{
        {"dirt.png", PixelLayout::GreyAlpha, paintDirt, true},
        {"dirt_1.png", PixelLayout::GreyAlpha, paintDirtGreen, true},
        {"dirt_2.png", PixelLayout::GreyAlpha, paintDirtBlue, true},
        {"overlay2.png", PixelLayout::GreyAlpha, paintFrameVignette, true},
        {"overlay_dots_1.png", PixelLayout::GreyAlpha, paintGrainDots1, true},
        {"overlay_dots_2.png", PixelLayout::GreyAlpha, paintGrainDots2, true},
        {"overlay_dots_3.png", PixelLayout::GreyAlpha, paintGrainDots3, true},
        {"particle2.png", PixelLayout::GreyAlpha, paintParticleSprite, false},
        {"iceTex.png", PixelLayout::Rgb, paintIceTexture, true},
        {"woodTex.png", PixelLayout::Rgb, paintWoodTexture, true},
        {"grid.png", PixelLayout::Rgb, paintGridTexture, true},
        {"pilar.png", PixelLayout::Rgb, paintPillarTexture, true},
        {"pilaroverlay.png", PixelLayout::GreyAlpha, paintPillarOverlay, true},
        {"zorv_text.png", PixelLayout::Rgb, paintTitleStrip, true},
        {"plenk.png", PixelLayout::Rgb, paintLogo, true},
        {"text_if.png", PixelLayout::Rgba, paintTextIf, true},
        {"text_cutnpace.png", PixelLayout::Rgba, paintTextCutAndPaste, true},
        {"text_variables.png", PixelLayout::Rgba, paintTextVariables, true},
        {"text_algorithms.png", PixelLayout::Rgba, paintTextAlgorithms, true},
        {"text_nocomments.png", PixelLayout::Rgba, paintTextNoComments, true},
        {"text_lowfps.png", PixelLayout::Rgba, paintTextLowFps, true},
        {"text_uglycode.png", PixelLayout::Rgba, paintTextUglyCode, true},
        {"text_weknow.png", PixelLayout::Rgba, paintTextWeKnow, true},
        {"heightMap.bmp", PixelLayout::GreyBmp, paintHeightMap, false},
    };
    return catalog;
}

std::string variantFolder(int scale)
{
    // Scale 1 gives an empty string and scale 2 gives "hd2".
    return scale == 1 ? std::string() : "hd" + std::to_string(scale);
}
