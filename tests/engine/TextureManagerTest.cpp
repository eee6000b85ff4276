#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/CDataFolder.h"
#include "engine/CEngine.h"
#include "engine/CImagePreloader.h"
#include "engine/CPngLoader.h"
#include "engine/CTextureManager.h"
#include "support/GLContext.h"
#include "support/GLState.h"
#include "support/PngFixture.h"

namespace {

// An RGB image of w x h whose rows above half height are red and the others blue.
PngFixture::Image twoBands(int w, int h)
{
    PngFixture::Image image;
    image.width = w;
    image.height = h;
    image.colourType = 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool top = y < h / 2;
            image.samples.insert(image.samples.end(), {uint16_t(top ? 255 : 0), 0, uint16_t(top ? 0 : 255)});
        }
    return image;
}

std::string writeFixture(const std::string &name, int w = 8, int h = 8)
{
    const std::string path = PngFixture::scratchPath(name);
    PngFixture::write(path, twoBands(w, h));
    return path;
}

class TextureCache : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_GL(); }
    // A fresh cache per test; the engine's own stays untouched.
    CTextureManager cache;
};

TEST_F(TextureCache, SecondRequestHitsWithoutReadingTheFile)
{
    const std::string a = writeFixture("a.png");
    const std::string b = writeFixture("b.png");
    const GLuint first = cache.load(a.c_str());
    const GLuint latest = cache.load(b.c_str());
    ASSERT_NE(first, 0u);
    ASSERT_NE(latest, 0u);
    EXPECT_NE(first, latest);
    // Hits are answered from the cache even once the files are gone, from another string of the same text.
    std::remove(a.c_str());
    std::remove(b.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache.load(std::string(a).c_str()), first);
    EXPECT_EQ(cache.load(b.c_str()), latest);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TextureCache, KeysAreCaseSensitiveAndFailuresAreNotCached)
{
    const std::string lower = writeFixture("case.png");
    const std::string upper = writeFixture("CASE.png");
    EXPECT_NE(cache.load(lower.c_str()), cache.load(upper.c_str()));

    const std::string late = PngFixture::scratchPath("late.png");
    const std::string message = "error: couldn't open \"" + late + "\"!\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache.load(late.c_str()), 0u);
    EXPECT_EQ(cache.load(late.c_str()), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message + message);
    writeFixture("late.png");
    EXPECT_NE(cache.load(late.c_str()), 0u);
}

TEST_F(TextureCache, GrowsPastSixtyFourEntries)
{
    constexpr int kFiles = 70;
    std::vector<std::string> paths;
    std::vector<GLuint> names;
    for (int i = 0; i < kFiles; ++i) {
        paths.push_back(writeFixture("many" + std::to_string(i) + ".png", 2, 2));
        names.push_back(cache.load(paths.back().c_str()));
    }
    EXPECT_EQ(std::set<GLuint>(names.begin(), names.end()).size(), static_cast<size_t>(kFiles));
    EXPECT_EQ(std::count(names.begin(), names.end(), 0u), 0);
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(cache.load(paths[i].c_str()), names[i]) << i;
}

TEST_F(TextureCache, UploadsOddWidthRowsIntactAndLeavesTextureBound)
{
    struct Case { int width; int height; };
    for (const Case c : {Case{5, 3}, Case{1, 4}, Case{7, 7}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const GLuint name = cache.load(writeFixture("odd" + std::to_string(c.width) + ".png", c.width, c.height).c_str());
        ASSERT_NE(name, 0u);
        EXPECT_EQ(GLState::integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(name));
        EXPECT_EQ(GLState::integer(GL_UNPACK_ALIGNMENT), 4);
        std::vector<unsigned char> texels(static_cast<size_t>(c.width) * c.height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        // Row 0 is the image's bottom row: blue; the last row red.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const unsigned char *p = &texels[(static_cast<size_t>(y) * c.width + x) * 3];
                const bool top = (c.height - 1 - y) < c.height / 2;
                ASSERT_EQ(p[0], top ? 255 : 0) << x << "," << y;
                ASSERT_EQ(p[2], top ? 0 : 255) << x << "," << y;
            }
    }
}

TEST_F(TextureCache, BlankTextureIsTransparentBlack)
{
    const GLuint name = cache.createBlankTexture(kRenderWidth, kRenderHeight);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(GLState::integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(name));
    std::vector<unsigned char> texels(static_cast<size_t>(kRenderWidth) * kRenderHeight * 4, 0xff);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(std::set<unsigned char>(texels.begin(), texels.end()), std::set<unsigned char>{0});
}

TEST_F(TextureCache, TexturedRectShowsLoadedImageUpright)
{
    const GLuint name = cache.load(writeFixture("upright.png", 16, 16).c_str());
    GLContext::fillRenderArea(0, 0, 0);
    glColor4f(1, 1, 1, 1);
    glBlendFunc(GL_ONE, GL_ZERO);
    CEngine::instance()->drawTexturedRect(0, 0, kRenderWidth, kRenderHeight, name);
    const auto top = GLContext::readPixel(kRenderWidth / 2, kRenderOffsetY + kRenderHeight - 20);
    const auto bottom = GLContext::readPixel(kRenderWidth / 2, kRenderOffsetY + 20);
    EXPECT_EQ(top, (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(bottom, (std::array<int, 3>{0, 0, 255}));
    // The rectangle covers exactly the render area (its edge rows filter into the wrapped texture).
    const std::array<int, 3> black = {0, 0, 0};
    EXPECT_EQ(GLContext::readPixel(0, kRenderOffsetY - 1), black);
    EXPECT_EQ(GLContext::readPixel(0, kRenderOffsetY + kRenderHeight), black);
    EXPECT_NE(GLContext::readPixel(kRenderWidth - 1, kRenderOffsetY + kRenderHeight - 1), black);
    EXPECT_NE(GLContext::readPixel(0, kRenderOffsetY), black);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Texels of the bound texture as RGBA.
std::vector<unsigned char> boundTexels()
{
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// A folder of good and broken PNG files, and a file of another kind that the listing leaves out.
struct PreloadFolder
{
    std::string dir = PngFixture::scratchPath("preload");
    std::vector<std::string> good, broken;

    PreloadFolder()
    {
        mkdir(dir.c_str(), 0755);
        good = {dir + "/b.png", dir + "/odd.png", dir + "/wide.png"};
        PngFixture::write(good[0], twoBands(8, 8));
        PngFixture::write(good[1], twoBands(5, 3));
        PngFixture::write(good[2], twoBands(64, 4));
        broken = {dir + "/a-text.png", dir + "/cut.png"};
        PngFixture::writeBytes(broken[0], {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
        std::vector<uint8_t> cut = PngFixture::readBytes(good[2]);
        cut.resize(cut.size() / 2);
        PngFixture::writeBytes(broken[1], cut);
        PngFixture::writeBytes(dir + "/notes.txt", {'x'});
    }
};

TEST(ImagePreloader, ListsThePngFilesByNameAndHandsEachDecodedImageOutOnce)
{
    const PreloadFolder folder;
    const std::vector<std::string> listed = CImagePreloader::pngFiles(folder.dir.c_str());
    EXPECT_EQ(listed, (std::vector<std::string>{folder.broken[0], folder.good[0], folder.broken[1], folder.good[1],
                                                folder.good[2]}));
    EXPECT_TRUE(CImagePreloader::pngFiles((folder.dir + "/none").c_str()).empty());

    const std::string missing = folder.dir + "/missing.png";
    std::vector<std::string> paths = listed;
    paths.push_back(missing);
    testing::internal::CaptureStderr();
    CImagePreloader preloader(paths, 2);
    const CPngLoader reader;
    for (const std::string &path : folder.good) {
        SCOPED_TRACE(path);
        TextureImage *taken = preloader.take(path.c_str());
        TextureImage *read = reader.load(path.c_str());
        ASSERT_TRUE(taken && read);
        EXPECT_EQ(taken->width, read->width);
        EXPECT_EQ(taken->height, read->height);
        EXPECT_EQ(taken->format, read->format);
        ASSERT_EQ(taken->components, read->components);
        EXPECT_EQ(std::memcmp(taken->pixels, read->pixels, static_cast<size_t>(read->width) * read->height *
                                                             read->components), 0);
        for (TextureImage *image : {taken, read}) {
            delete[] image->pixels;
            delete image;
        }
        EXPECT_EQ(preloader.take(path.c_str()), nullptr);  // handed out once
    }
    // Failures and paths it was not given come back empty, and the workers said nothing about them.
    for (const std::string &path : {folder.broken[0], folder.broken[1], missing, folder.dir + "/notes.txt"})
        EXPECT_EQ(preloader.take(path.c_str()), nullptr) << path;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Once start-up has taken what it needs the workers are ended and joined: every later take answers at once, with an
// image decoded before (handed out once, the file's own) or nothing, and the requester reads that file itself.
TEST(ImagePreloader, FinishedWorkersLeaveTheDecodedImagesToTake)
{
    const PreloadFolder folder;
    CImagePreloader preloader(CImagePreloader::pngFiles(folder.dir.c_str()), 2);
    TextureImage *first = preloader.take(folder.good[0].c_str());
    ASSERT_NE(first, nullptr) << "taken before the end: decoded";
    preloader.finish();
    preloader.finish();  // a second end does nothing
    const CPngLoader reader;
    for (const std::string &path : folder.good) {
        TextureImage *taken = preloader.take(path.c_str());
        if (taken) {
            TextureImage *read = reader.load(path.c_str());
            ASSERT_TRUE(read);
            EXPECT_EQ(std::memcmp(taken->pixels, read->pixels, static_cast<size_t>(read->width) * read->height *
                                                                 read->components), 0) << path;
            for (TextureImage *image : {taken, read}) {
                delete[] image->pixels;
                delete image;
            }
        }
        EXPECT_EQ(preloader.take(path.c_str()), nullptr) << path;
    }
    delete[] first->pixels;
    delete first;
}

TEST_F(TextureCache, PreloadedCacheUploadsTheSameTexelsAndReportsEachFailedRequest)
{
    const PreloadFolder folder;
    const std::string missing = folder.dir + "/missing.png";
    std::vector<std::string> requests = folder.broken;
    requests.insert(requests.end(), folder.good.begin(), folder.good.end());
    requests.push_back(missing);
    requests.push_back(folder.broken[0]);  // a failure is reported again on every request

    // What the plain cache uploads and prints for these requests ...
    std::vector<std::vector<unsigned char>> plainTexels;
    testing::internal::CaptureStderr();
    for (const std::string &path : requests) {
        const GLuint name = cache.load(path.c_str());
        plainTexels.push_back(name ? boundTexels() : std::vector<unsigned char>());
    }
    const std::string plainErrors = testing::internal::GetCapturedStderr();
    ASSERT_NE(plainErrors, "");

    // ... a cache fed by a preloader uploads and prints alike, in request order.
    std::vector<std::string> listed = CImagePreloader::pngFiles(folder.dir.c_str());
    listed.push_back(missing);
    CImagePreloader preloader(listed, 2);
    CTextureManager preloaded(&preloader);
    testing::internal::CaptureStderr();
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i]);
        const GLuint name = preloaded.load(requests[i].c_str());
        EXPECT_EQ(name != 0, !plainTexels[i].empty());
        if (name) {
            EXPECT_EQ(boundTexels(), plainTexels[i]);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), plainErrors);
    // The cache took the good images from the preloader.
    for (const std::string &path : folder.good)
        EXPECT_EQ(preloader.take(path.c_str()), nullptr) << path;
}

// The show names its images "data/gfx/..."; with another data folder chosen they are read (and preloaded) from
// there, named by their real path when they fail, and cached under the show's name.
TEST_F(TextureCache, DataNamesAreReadFromTheChosenDataFolder)
{
    const std::string root = PngFixture::scratchPath("installed-data");
    mkdir(root.c_str(), 0755);
    mkdir((root + "/gfx").c_str(), 0755);
    PngFixture::write(root + "/gfx/b.png", twoBands(8, 8));
    PngFixture::write(root + "/gfx/c.png", twoBands(5, 3));
    ASSERT_TRUE(CDataFolder::choose({CDataFolder::Place{root, "", ""}}));

    CImagePreloader preloader(CImagePreloader::pngFiles(CDataFolder::resolve("data/gfx").c_str()), 1);
    CTextureManager installed(&preloader);
    testing::internal::CaptureStderr();
    const GLuint b = installed.load("data/gfx/b.png");
    const GLuint c = installed.load("data/gfx/c.png");
    EXPECT_EQ(installed.load("data/gfx/none.png"), 0u);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(b, 0u);
    EXPECT_NE(c, 0u);
    EXPECT_NE(b, c);
    EXPECT_EQ(preloader.take((root + "/gfx/b.png").c_str()), nullptr);  // taken from the preloader
    EXPECT_EQ(errors, "error: couldn't open \"" + root + "/gfx/none.png\"!\n");
    std::remove((root + "/gfx/b.png").c_str());
    EXPECT_EQ(installed.load("data/gfx/b.png"), b);  // cached under the show's name

    ASSERT_TRUE(CDataFolder::choose({CDataFolder::Place{"data", "", ""}}));
}

// Magnified by more than 1.5 the cache takes data/gfx/hd2/NAME.png, by more than 3 data/gfx/hd4/NAME.png (or hd2
// where there is no hd4), else the classic file, which also stands in wherever the variant is missing. The choice
// is read from the width of the texture uploaded; a reload reads the file the name was loaded from.
TEST_F(TextureCache, MagnifiedImagesTakeTheirSharperVariantWhereOneIsOnDisk)
{
    const std::string root = PngFixture::scratchPath("hd-data");
    for (const char *folder : {"", "/gfx", "/gfx/hd2", "/gfx/hd4"})
        mkdir((root + folder).c_str(), 0755);
    // all: every variant; two: hd2 only; one: the classic file alone. Widths 8, 16, 32 tell them apart.
    for (const char *name : {"all", "two", "one"})
        PngFixture::write(root + "/gfx/" + name + ".png", twoBands(8, 4));
    PngFixture::write(root + "/gfx/hd2/all.png", twoBands(16, 8));
    PngFixture::write(root + "/gfx/hd4/all.png", twoBands(32, 16));
    PngFixture::write(root + "/gfx/hd2/two.png", twoBands(16, 8));
    ASSERT_TRUE(CDataFolder::choose({CDataFolder::Place{root, "", ""}}));
    struct Case
    {
        float magnification;
        int all, two, one;  // widths taken
    };
    const Case cases[] = {{1.0f, 8, 8, 8}, {1.5f, 8, 8, 8}, {1.875f, 16, 16, 8}, {3.0f, 16, 16, 8}, {3.75f, 32, 16, 8}};
    auto width = [](GLuint texture) {
        GLint w = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        return w;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.magnification);
        CTextureManager magnified(nullptr);
        magnified.setMagnification(c.magnification);
        EXPECT_EQ(width(magnified.load("data/gfx/all.png")), c.all);
        EXPECT_EQ(width(magnified.load("data/gfx/two.png")), c.two);
        EXPECT_EQ(width(magnified.load("data/gfx/one.png")), c.one);
    }
    CTextureManager magnified(nullptr);
    magnified.setMagnification(2.0f);
    const GLuint two = magnified.load("data/gfx/two.png");
    PngFixture::write(root + "/gfx/hd2/two.png", twoBands(20, 10));
    EXPECT_EQ(magnified.reload("data/gfx/two.png"), CTextureManager::Reload::Reloaded);
    EXPECT_EQ(width(two), 20) << "the variant read again";
    EXPECT_EQ(CTextureManager::variantPath("data/gfx/a.png", "hd2"), "data/gfx/hd2/a.png");
    EXPECT_EQ(CTextureManager::variantPath("data/other/a.png", "hd2"), "");
    EXPECT_EQ(CTextureManager::variantPath("data/gfx/hd2/a.png", "hd2"), "") << "a variant has no variant";
    ASSERT_TRUE(CDataFolder::choose({CDataFolder::Place{"data", "", ""}}));
}

}  // namespace
