// The variants for large render sizes are the classic pictures with more pixels: box-filtered down to the classic
// size, each matches its classic file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ShowFiles.h"
#include "engine/CPngLoader.h"

namespace {

// What an image puts on the screen: its colour channels premultiplied by its alpha, then the alpha; 0 to 1.
struct Seen
{
    int width = 0;
    int height = 0;
    int channels = 0;
    GLenum format = 0;
    std::vector<float> values;

    float &at(int x, int y, int c) { return values[(static_cast<size_t>(y) * width + x) * channels + c]; }
    float at(int x, int y, int c) const { return values[(static_cast<size_t>(y) * width + x) * channels + c]; }
};

Seen decodeSeen(const std::string &path)
{
    Seen seen;
    std::unique_ptr<TextureImage> image(CPngLoader().load(path.c_str()));
    if (!image)
        return seen;
    std::unique_ptr<unsigned char[]> pixels(image->pixels);
    const int c = image->components;
    const bool hasAlpha = c == 2 || c == 4;
    seen.width = image->width, seen.height = image->height, seen.channels = c, seen.format = image->format;
    seen.values.resize(static_cast<size_t>(seen.width) * seen.height * c);
    for (size_t p = 0; p < static_cast<size_t>(seen.width) * seen.height; ++p) {
        const float alpha = hasAlpha ? pixels[p * c + c - 1] / 255.0f : 1.0f;
        for (int k = 0; k < c; ++k)
            seen.values[p * c + k] = pixels[p * c + k] / 255.0f * (hasAlpha && k < c - 1 ? alpha : 1.0f);
    }
    return seen;
}

// The mean of each scale x scale block: what the variant shows when drawn at the classic size.
Seen boxDown(const Seen &big, int scale)
{
    Seen small;
    small.width = big.width / scale, small.height = big.height / scale, small.channels = big.channels;
    small.values.assign(static_cast<size_t>(small.width) * small.height * small.channels, 0.0f);
    const float share = 1.0f / (scale * scale);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            for (int c = 0; c < big.channels; ++c)
                small.at(x / scale, y / scale, c) += big.at(x, y, c) * share;
    return small;
}

// Two box passes of radius px each way, edges clamped: about a gaussian of 2 px for radius 2.
Seen blurred(Seen seen, int radius)
{
    constexpr int kPasses = 2;
    std::vector<float> line;
    for (int pass = 0; pass < kPasses; ++pass)
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            const int length = horizontal ? seen.width : seen.height, lines = horizontal ? seen.height : seen.width;
            line.resize(length);
            for (int l = 0; l < lines; ++l)
                for (int c = 0; c < seen.channels; ++c) {
                    auto cell = [&](int i) -> float & { return horizontal ? seen.at(i, l, c) : seen.at(l, i, c); };
                    for (int i = 0; i < length; ++i)
                        line[i] = cell(i);
                    for (int i = 0; i < length; ++i) {
                        float sum = 0.0f;
                        for (int d = -radius; d <= radius; ++d)
                            sum += line[std::clamp(i + d, 0, length - 1)];
                        cell(i) = sum / (2 * radius + 1);
                    }
                }
        }
    return seen;
}

// How far a variant, filtered down, stands from its classic file.
struct Difference
{
    // Of the worst channel, both pictures blurred by about 2 px: the difference's RMS over the classic's own RMS
    // spread about its mean. Anti-aliased edges count little; an element one pixel off, of another size or of
    // another pattern (a finer noise) counts as much as the picture's content.
    double shape;
    // Of the worst channel: the difference of the sums relative to the classic's sum, so lighter or heavier marks
    // (the grain's weight) show even where they are too sparse to weigh in the shape.
    double weight;
};

Difference compare(const Seen &down, const Seen &classic)
{
    constexpr int kBlurRadius = 2;  // px
    const Seen a = blurred(down, kBlurRadius), b = blurred(classic, kBlurRadius);
    Difference d{0.0, 0.0};
    const size_t pixels = static_cast<size_t>(classic.width) * classic.height;
    for (int c = 0; c < classic.channels; ++c) {
        double sumDown = 0.0, sumClassic = 0.0, sumBlurred = 0.0;
        for (size_t p = 0; p < pixels; ++p) {
            sumDown += down.values[p * classic.channels + c];
            sumClassic += classic.values[p * classic.channels + c];
            sumBlurred += b.values[p * classic.channels + c];
        }
        const double mean = sumBlurred / pixels;
        double error = 0.0, spread = 0.0;
        for (size_t p = 0; p < pixels; ++p) {
            const double va = a.values[p * classic.channels + c], vb = b.values[p * classic.channels + c];
            error += (va - vb) * (va - vb);
            spread += (vb - mean) * (vb - mean);
        }
        if (spread > 0.0)
            d.shape = std::max(d.shape, std::sqrt(error / spread));
        if (sumClassic > 0.0)
            d.weight = std::max(d.weight, std::fabs(sumDown - sumClassic) / sumClassic);
    }
    return d;
}

std::string variantPath(const std::string &classicPath, int scale)
{
    const size_t slash = classicPath.rfind('/');
    return classicPath.substr(0, slash) + "/hd" + std::to_string(scale) + classicPath.substr(slash);
}

struct Case
{
    std::string path;
    int scale;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.path << " at scale " << c.scale;
}

std::vector<Case> variantCases()
{
    std::vector<Case> cases;
    for (const ShowFiles::Image &image : ShowFiles::kImages)
        if (image.hasHdVariants)
            for (const int scale : ShowFiles::kHdScales)
                cases.push_back({image.path, scale});
    return cases;
}

class ArtworkVariant : public testing::TestWithParam<Case>
{
};

TEST_P(ArtworkVariant, IsTheClassicPictureWithScaleTimesThePixelsEachWay)
{
    const Case &c = GetParam();
    const Seen classic = decodeSeen(c.path);
    const Seen variant = decodeSeen(variantPath(c.path, c.scale));
    ASSERT_GT(classic.width, 0) << c.path;
    ASSERT_GT(variant.width, 0) << variantPath(c.path, c.scale);
    ASSERT_EQ(variant.width, classic.width * c.scale);
    ASSERT_EQ(variant.height, classic.height * c.scale);
    ASSERT_EQ(variant.format, classic.format);

    // A one-pixel shift of the classic picture scores 0.05 (the frame layer) to 0.32 (the grain), the wood 0.07.
    constexpr double kMaxShape = 0.05;
    // The wood's rings end in an edge a third of a classic pixel wide, which the classic file samples unfiltered.
    constexpr double kMaxShapeOfSubPixelEdges = 0.15;
    constexpr double kMaxWeight = 0.03;
    const bool subPixelEdges = c.path == "data/gfx/woodTex.png";
    const Difference d = compare(boxDown(variant, c.scale), classic);
    EXPECT_LT(d.shape, subPixelEdges ? kMaxShapeOfSubPixelEdges : kMaxShape);
    EXPECT_LT(d.weight, kMaxWeight);
}

std::string caseName(const testing::TestParamInfo<Case> &info)
{
    std::string name = info.param.path.substr(info.param.path.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
    return name + "Hd" + std::to_string(info.param.scale);
}

INSTANTIATE_TEST_SUITE_P(Images, ArtworkVariant, testing::ValuesIn(variantCases()), caseName);

}  // namespace
