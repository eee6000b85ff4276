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
    static const std::vector<Artwork> catalog{
        {"dirt.png", PixelLayout::GreyAlpha, paintDirt},
        {"dirt_1.png", PixelLayout::GreyAlpha, paintDirtGreen},
        {"dirt_2.png", PixelLayout::GreyAlpha, paintDirtBlue},
        {"overlay2.png", PixelLayout::GreyAlpha, paintFrameVignette},
        {"overlay_dots_1.png", PixelLayout::GreyAlpha, paintGrainDots1},
        {"overlay_dots_2.png", PixelLayout::GreyAlpha, paintGrainDots2},
        {"overlay_dots_3.png", PixelLayout::GreyAlpha, paintGrainDots3},
        {"particle2.png", PixelLayout::GreyAlpha, paintParticleSprite},
        {"iceTex.png", PixelLayout::Rgb, paintIceTexture},
        {"woodTex.png", PixelLayout::Rgb, paintWoodTexture},
        {"grid.png", PixelLayout::Rgb, paintGridTexture},
        {"pilar.png", PixelLayout::Rgb, paintPillarTexture},
        {"pilaroverlay.png", PixelLayout::GreyAlpha, paintPillarOverlay},
        {"zorv_text.png", PixelLayout::Rgb, paintTitleStrip},
        {"plenk.png", PixelLayout::Rgb, paintLogo},
        {"text_if.png", PixelLayout::Rgba, paintTextIf},
        {"text_cutnpace.png", PixelLayout::Rgba, paintTextCutAndPaste},
        {"text_variables.png", PixelLayout::Rgba, paintTextVariables},
        {"text_algorithms.png", PixelLayout::Rgba, paintTextAlgorithms},
        {"text_nocomments.png", PixelLayout::Rgba, paintTextNoComments},
        {"text_lowfps.png", PixelLayout::Rgba, paintTextLowFps},
        {"text_uglycode.png", PixelLayout::Rgba, paintTextUglyCode},
        {"text_weknow.png", PixelLayout::Rgba, paintTextWeKnow},
        {"heightMap.bmp", PixelLayout::GreyBmp, paintHeightMap},
    };
    return catalog;
}
