/*
 * Settles the size the picture is drawn at and words the line that explains it. An explicit
 * request comes first, then the default of a capture, and last that of a live run, where the kind
 * of renderer decides. Sizes are chosen before supersampling, with the width limit already divided
 * by the factor.
 */
#include "app/RenderSizeChoice.h"

#include <cstdio>

#include "engine/CGLFeatures.h"

namespace RenderSizeChoice {

namespace {

std::string sizeText(const RenderSize &size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

}  // namespace

bool choose(const Request &request, RenderSize *size, std::string *line)
{
    // "--supersample" without a value gives 0; raising it to 1 also keeps the division below from
    // dividing by zero.
    const int factor = request.factor < 1 ? 1 : request.factor;
    // The enlarged frame has to fit the GL, not just the render size: with a limit of 16384 px and
    // factor 4, the render width may reach 4096.
    const int maxWidth = CGLFeatures::maxFrameSide() / factor;  // px, the frame's widest side is its width
    const std::string box = std::to_string(request.outerWidth) + "x" + std::to_string(request.outerHeight);
    const std::string boxName = request.capture ? "video" : "screen or window";
    const RenderSize native = CRenderArea::fitting(request.outerWidth, request.outerHeight, maxWidth);
    const std::string &asked = request.asked;
    if (asked == "native") {
        *size = native;
        *line = "render size " + sizeText(*size) + ": native, the 2:1 band of the " + box + " " + boxName;
    } else if (asked == "classic") {
        *size = kClassicRenderSize;
        *line = "render size " + sizeText(*size) + ": classic, as asked";
    } else if (!asked.empty()) {
        if (!CRenderArea::parse(asked.c_str(), size)) {
            *line = "--render-size wants native, classic or WxH with W = 2H, both even, H from " +
                    std::to_string(kMinRenderHeight) + " (such as 1920x960)";
            return false;
        }
        // A size asked for by number is refused when too wide rather than reduced, whereas the
        // native one is given maxWidth when it is computed.
        if (size->width > maxWidth) {
            *line = "--render-size " + asked + " is wider than this OpenGL draws (" + std::to_string(maxWidth) +
                    " px" + (factor > 1 ? " at --supersample " + std::to_string(factor) : "") + ")";
            return false;
        }
        *line = "render size " + sizeText(*size) + ": as asked";
    } else if (request.capture) {
        *size = request.outerWidth > 0 ? native : kClassicRenderSize;
        *line = "render size " + sizeText(*size) +
                (request.outerWidth > 0 ? ": the 2:1 band of the " + box + " video" : ": classic, as without --size");
    } else if (const char *software = CGLFeatures::softwareRenderer()) {
        *size = kClassicRenderSize;
        *line = "render size " + sizeText(*size) + ": classic, as the software renderer " + software +
                " would lose frame rate at the native " + sizeText(native) + " (--render-size native asks for it)";
    } else {
        *size = native;
        *line = "render size " + sizeText(*size) + ": native, the 2:1 band of the " + box + " " + boxName;
    }
    // *size stays unscaled; only the text shows the product, for example 1920x960 at 2x as
    // 3840x1920.
    if (factor > 1)
        *line += ", drawn at " + std::to_string(factor) + "x (" + std::to_string(size->width * factor) + "x" +
                 std::to_string(size->height * factor) + ") and averaged down";
    return true;
}

}  // namespace RenderSizeChoice
