#pragma once

// The image files the show loads, by the shape the way it draws them asks for.
namespace ShowFiles {

enum class Shape
{
    FullFrame,   // 1024x512, stretched over the render area
    PowerOfTwo,  // a texture wrapped over geometry
    TitleStrip,  // the tall title, 202:615
};

struct Image
{
    const char *path;
    Shape shape;
    bool needsAlpha;     // drawn alpha-blended over the picture, so transparency must come from the file
    bool hasHdVariants;  // also painted at kHdScales times each side, for render sizes that would magnify it
};

// Variants of an image "data/gfx/NAME.png" lie at "data/gfx/hd<scale>/NAME.png".
constexpr int kHdScales[] = {2, 4};

constexpr Image kImages[] = {
    {"data/gfx/dirt.png", Shape::FullFrame, true, true},
    {"data/gfx/dirt_1.png", Shape::FullFrame, true, true},
    {"data/gfx/dirt_2.png", Shape::FullFrame, true, true},
    {"data/gfx/overlay2.png", Shape::FullFrame, true, true},
    {"data/gfx/overlay_dots_1.png", Shape::FullFrame, true, true},
    {"data/gfx/overlay_dots_2.png", Shape::FullFrame, true, true},
    {"data/gfx/overlay_dots_3.png", Shape::FullFrame, true, true},
    {"data/gfx/particle2.png", Shape::PowerOfTwo, true, false},
    {"data/gfx/iceTex.png", Shape::PowerOfTwo, false, true},
    {"data/gfx/woodTex.png", Shape::PowerOfTwo, false, true},
    {"data/gfx/grid.png", Shape::PowerOfTwo, false, true},
    {"data/gfx/pilar.png", Shape::PowerOfTwo, false, true},
    {"data/gfx/pilaroverlay.png", Shape::PowerOfTwo, true, true},
    {"data/gfx/zorv_text.png", Shape::TitleStrip, false, true},
    {"data/gfx/plenk.png", Shape::FullFrame, false, true},
    {"data/gfx/text_if.png", Shape::FullFrame, true, true},
    {"data/gfx/text_cutnpace.png", Shape::FullFrame, true, true},
    {"data/gfx/text_variables.png", Shape::FullFrame, true, true},
    {"data/gfx/text_algorithms.png", Shape::FullFrame, true, true},
    {"data/gfx/text_nocomments.png", Shape::FullFrame, true, true},
    {"data/gfx/text_lowfps.png", Shape::FullFrame, true, true},
    {"data/gfx/text_uglycode.png", Shape::FullFrame, true, true},
    {"data/gfx/text_weknow.png", Shape::FullFrame, true, true},
};

constexpr const char *kHeightMap = "data/gfx/heightMap.bmp";
constexpr const char *kFont = "data/digital.ttf";
constexpr const char *kScript = "data/script.xml";

}  // namespace ShowFiles
