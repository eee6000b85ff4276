#pragma once

#include <string>

#include "engine/CRenderArea.h"

// Which render size a run draws at, from "--render-size" and the box its picture is shown in.
namespace RenderSizeChoice {

// What a run asks for: the switch's value as given (empty: the default), the box the picture is shown in
// (screen, window or video, px), whether that box is a video's (a capture), and the supersampling factor.
struct Request
{
    std::string asked;
    int outerWidth;
    int outerHeight;
    bool capture;
    int factor;
};

// The render size (needs the GL context: the renderer and its limits): WxH as asked, native (the 2:1 band of
// the box), classic (1024x512), or by default native on a graphics card and classic on a software renderer
// (and in a capture without --size). *line says in one line which size was taken and why (for standard output). false, with *line
// the error, when asked names no size or the GL cannot draw it.
bool choose(const Request &request, RenderSize *size, std::string *line);

}  // namespace RenderSizeChoice
