// Paints the show's artwork: every image into one folder (and its variants for large render sizes into the folders
// under it), or all of them onto one contact sheet for review, or the program's icon at one size.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AppIcon.h"
#include "ArtFonts.h"
#include "Artwork.h"
#include "CBmpWriter.h"
#include "CLettering.h"
#include "CPngWriter.h"
#include "ContactSheet.h"

namespace {

constexpr const char *kUsage =
    "usage: artwork [--scale <1|2|4>] <output folder> [file ...]\n"
    "       artwork --contact-sheet <sheet.png>\n"
    "       artwork --icon <size in px> <icon.png>\n";

constexpr int kMinIconSide = 16;    // px
constexpr int kMaxIconSide = 1024;  // px

// The grey level of a picture as a field, for the BMP writer.
CField greyField(const CImage &image)
{
    CField field(image.getWidth(), image.getHeight());
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            field.at(x, y) = image.at(x, y).r;
    return field;
}

// Writes through a temporary name, so an interrupted run never leaves a truncated file under the real one.
bool writeArtwork(const Artwork &artwork, const CImage &image, const std::string &path)
{
    const std::string temporary = path + ".tmp";
    const bool written = artwork.layout == PixelLayout::GreyBmp
                             ? CBmpWriter().write(greyField(image), temporary)
                             : CPngWriter().write(image, temporary, artwork.layout);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Paints the catalogue entries named in files (all when it is empty) at each of scales into folder, the variants
// into their folders under it; 0 on success.
int writeAll(const std::string &folder, const std::vector<int> &scales, const std::vector<std::string> &files,
             const ArtFonts &fonts)
{
    const bool onlyVariants = std::find(scales.begin(), scales.end(), 1) == scales.end();
    for (const std::string &file : files) {
        const auto named = std::find_if(artworkCatalog().begin(), artworkCatalog().end(),
                                        [&](const Artwork &artwork) { return artwork.fileName == file; });
        if (named == artworkCatalog().end() || (onlyVariants && !named->hasHdVariants)) {
            std::fprintf(stderr, "artwork: no image named %s at that size\n", file.c_str());
            return 2;
        }
    }
    for (const int scale : scales) {
        const std::string target = scale == 1 ? folder : folder + "/" + variantFolder(scale);
        std::error_code error;
        std::filesystem::create_directories(target, error);
        for (const Artwork &artwork : artworkCatalog()) {
            if ((scale != 1 && !artwork.hasHdVariants) ||
                (!files.empty() && std::find(files.begin(), files.end(), artwork.fileName) == files.end()))
                continue;
            const std::string path = target + "/" + artwork.fileName;
            if (!writeArtwork(artwork, artwork.paint(fonts, scale), path)) {
                std::fprintf(stderr, "artwork: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}

// Paints every catalogue entry onto one contact sheet at path; 0 on success.
int writeSheet(const std::string &path, const ArtFonts &fonts)
{
    std::vector<CImage> images;
    images.reserve(artworkCatalog().size());
    std::vector<SheetEntry> entries;
    for (const Artwork &artwork : artworkCatalog()) {
        images.push_back(artwork.paint(fonts, 1));
        const bool hasAlpha = artwork.layout == PixelLayout::GreyAlpha || artwork.layout == PixelLayout::Rgba;
        entries.push_back({artwork.fileName, &images.back(), hasAlpha});
    }
    if (!CPngWriter().write(paintContactSheet(entries, fonts.code), path, PixelLayout::Rgb)) {
        std::fprintf(stderr, "artwork: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

// Writes the icon, sizePx square, to path; 0 on success.
int writeIcon(int sizePx, const std::string &path, const ArtFonts &fonts)
{
    if (!writeArtwork(Artwork{path, PixelLayout::Rgba, nullptr, false}, paintAppIcon(fonts, sizePx), path)) {
        std::fprintf(stderr, "artwork: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    const bool sheet = argc == 3 && std::strcmp(argv[1], "--contact-sheet") == 0;
    const bool icon = argc == 4 && std::strcmp(argv[1], "--icon") == 0;
    const int iconSide = icon ? std::atoi(argv[2]) : 0;
    const bool oneScale = argc >= 4 && std::strcmp(argv[1], "--scale") == 0;
    std::vector<int> scales{1};
    for (const int scale : kHdScales)
        scales.push_back(scale);
    if (oneScale) {
        const int scale = std::atoi(argv[2]);
        scales.erase(std::remove_if(scales.begin(), scales.end(), [&](int s) { return s != scale; }), scales.end());
    }
    const bool paintFiles = !sheet && !icon && argc >= 2 && argv[1][0] != '-';
    if ((!paintFiles && !oneScale && !sheet && !icon) || scales.empty() ||
        (icon && (iconSide < kMinIconSide || iconSide > kMaxIconSide))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Without its faces the lettered images would come out blank: refuse rather than write them.
    const CLettering segments(ZORV_SEGMENT_FONT), code(ZORV_CODE_FONT);
    if (!segments.isOpen() || !code.isOpen()) {
        std::fprintf(stderr, "artwork: cannot open font %s\n", segments.isOpen() ? ZORV_CODE_FONT : ZORV_SEGMENT_FONT);
        return 1;
    }
    const ArtFonts fonts{segments, code};
    if (icon)
        return writeIcon(iconSide, argv[3], fonts);
    if (sheet)
        return writeSheet(argv[2], fonts);
    const int folderArg = oneScale ? 3 : 1;
    return writeAll(argv[folderArg], scales, std::vector<std::string>(argv + folderArg + 1, argv + argc), fonts);
}
