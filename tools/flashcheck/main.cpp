// Screens a video (or raw RGB frames) for flashes, red flashes and regular patterns beyond the broadcast
// limits, at the clip's own frame rate. Prints each second beyond a limit and why; exits 1 when there is one,
// 2 when the clip cannot be read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CFrameSource.h"
#include "CScreening.h"

namespace {

constexpr float kQuarter = 0.25f;  // the broadcast rules' share of the screen from which flashing counts
constexpr int kBeyond = 1;         // exit status: a second is beyond a limit
constexpr int kUnreadable = 2;     // exit status: no clip to screen
constexpr int kPercent = 100;

constexpr const char *kUsage =
    "Usage: flashcheck [--area FRACTION] VIDEO\n"
    "       flashcheck [--area FRACTION] --raw WxH --fps N FILE|-\n"
    "Screens a clip for flashes (pairs of opposing changes of 0.1 relative luminance, the\n"
    "darker below 0.8), red flashes (saturated red) and regular patterns (more than five\n"
    "light-dark pairs of stripes) over a quarter of the picture or more (--area: another\n"
    "fraction). Prints every second beyond a limit; exits 1 when there is one.\n";

}  // namespace

int main(int argc, char **argv)
{
    float area = kQuarter;
    int rawWidth = 0, rawHeight = 0;
    double rawFps = 0;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--area") && hasValue)
            area = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--raw") && hasValue)
            std::sscanf(argv[++i], "%dx%d", &rawWidth, &rawHeight);
        else if (!std::strcmp(argv[i], "--fps") && hasValue)
            rawFps = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else
            path = argv[i];
    }
    if (path.empty() || area <= 0 || area > 1) {
        std::fputs(kUsage, stderr);
        return kUnreadable;
    }
    CFrameSource source;
    const bool raw = rawWidth > 0 || rawHeight > 0 || rawFps > 0;
    if (raw && (rawWidth <= 0 || rawHeight <= 0 || rawFps <= 0)) {
        std::fputs("flashcheck: --raw wants WxH and --fps a frame rate\n", stderr);
        return kUnreadable;
    }
    if (!(raw ? source.openRaw(path, rawWidth, rawHeight, rawFps) : source.openVideo(path))) {
        std::fprintf(stderr, "flashcheck: %s\n", source.getError().c_str());
        return kUnreadable;
    }
    CScreening screening(source.getWidth(), source.getHeight(), source.getFps(), area);
    std::vector<std::uint8_t> frame(static_cast<size_t>(source.getWidth()) * source.getHeight() * 3);
    while (source.read(frame.data()))
        screening.addFrame(frame.data());
    if (!source.close() || screening.getFrames() == 0) {
        std::fprintf(stderr, "flashcheck: %s\n", screening.getFrames() ? source.getError().c_str() : "no frame read");
        return kUnreadable;
    }
    const std::vector<CScreening::Second> &beyond = screening.finish();
    for (const CScreening::Second &second : beyond)
        std::printf("%s\n", CScreening::describe(second, area).c_str());
    std::printf("%d frames of %dx%d at %.3g fps (%.1f s), area %d%%: %zu %s beyond the limits\n", screening.getFrames(),
                source.getWidth(), source.getHeight(), source.getFps(), screening.getFrames() / source.getFps(),
                static_cast<int>(area * kPercent + 0.5f), beyond.size(), beyond.size() == 1 ? "second" : "seconds");
    return beyond.empty() ? 0 : kBeyond;
}
