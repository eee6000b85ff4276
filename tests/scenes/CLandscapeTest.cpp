/*
 * Checks the landscape's camera path, particle motion, height map reading, camera cuts and final
 * picture. The first three go through static functions of CLandscape with plain inputs and need no
 * scene object, while the last two build a scene and render frames at chosen times. The height map
 * tests write their own BMP files into the build directory, with pixel bytes that follow a
 * formula, so the expected ground can be computed instead of stored. Each test walks a table of
 * cases and labels its failures with the case. The flash test depends on the order of its frames,
 * because the scene keeps its camera offset between them.
 */
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/CCamera.h"
#include "scenes/CLandscape.h"
#include "support/GLContext.h"
#include "support/SceneFrame.h"

namespace {

// A height field on the heap (768 KiB is too much for the stack).
struct FieldBox
{
    CLandscape::HeightField field;
};

struct Vec
{
    float x, y, z;
};

// The tolerance of 1e-3 leaves room for expected values that are written out to about four
// decimals.
void expectNear(const CVector3 &actual, const Vec &expected, const std::string &what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

// Writes a w x h BMP of the given depth whose byte at column i, row j (row 0 on top) is (i + 2j) mod 256.
std::string writeBmp(const std::string &name, int w, int h, int bitsPerPixel)
{
    const std::string path = std::string(ZORV_BINARY_DIR) + "/" + name;
    SDL_Surface *image = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bitsPerPixel, 0, 0, 0, 0);
    // An identity palette makes index c show as grey level c, so the byte written below is both
    // index and brightness.
    if (bitsPerPixel == 8) {
        SDL_Color grey[256];
        for (int c = 0; c < 256; ++c)
            grey[c] = SDL_Color{Uint8(c), Uint8(c), Uint8(c), 0};
        SDL_SetColors(image, grey, 0, 256);
    }
    SDL_LockSurface(image);
    for (int j = 0; j < h; ++j) {
        // Rows start at multiples of the pitch, not of the width: SDL pads each row to four bytes,
        // so a 255-pixel row of 8 bits takes 256.
        Uint8 *row = static_cast<Uint8 *>(image->pixels) + j * image->pitch;
        // Counts bytes, not pixels: a 256-pixel row at 24 bits gets 768 values.
        for (int i = 0; i < w * image->format->BytesPerPixel; ++i)
            row[i] = Uint8((i + 2 * j) % 256);
    }
    SDL_UnlockSurface(image);
    SDL_SaveBMP(image, path.c_str());
    SDL_FreeSurface(image);
    return path;
}

// Writes a 256x256 BMP of 1 or 4 bits per pixel with a grey palette, every pixel the highest index.
std::string writeLowDepthBmp(const std::string &name, int bitsPerPixel)
{
    const int side = 256, colours = 1 << bitsPerPixel;
    // BMP rows are padded to a multiple of four bytes. At 256 pixels nothing is added: 32 bytes
    // for 1 bit, 128 for 4 bits.
    const int rowBytes = (side * bitsPerPixel / 8 + 3) / 4 * 4;
    // File header, info header, then four bytes per palette entry: the pixels start at 62 for 1
    // bit and at 118 for 4 bits.
    const int pixelOffset = 14 + 40 + 4 * colours;
    std::vector<unsigned char> b(pixelOffset + rowBytes * side, 0);
    // Stores the lowest n bytes of value in little-endian order, as BMP headers need, whatever the
    // byte order of the machine. Header fields that are not put below stay 0, which for the
    // compression field means uncompressed.
    auto put = [&](int at, unsigned value, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, b.size(), 4);
    put(10, pixelOffset, 4);
    put(14, 40, 4);
    put(18, side, 4);
    put(22, side, 4);
    put(26, 1, 2);
    put(28, bitsPerPixel, 2);
    put(46, colours, 4);
    // Spreads the palette evenly from black to white; the multiplication copies the level into
    // blue, green and red. With 16 colours, entry 1 is 255 / 15 = 17, stored as 0x111111.
    for (int c = 0; c < colours; ++c)
        put(54 + 4 * c, (c * 255 / (colours - 1)) * 0x010101u, 4);
    // All bits set gives the highest index at either depth, and since the pixels are all alike,
    // the row order of the file does not matter.
    std::fill(b.begin() + pixelOffset, b.end(), 0xff);
    const std::string path = std::string(ZORV_BINARY_DIR) + "/" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), b.size());
    return path;
}

}  // namespace

TEST(CLandscape, CameraSweepsOnTheOffsetExceptCentreXAndUp)
{
    struct Case
    {
        int t;
        float offset;
        Vec eye, centre, up;
    };
    // Only rows where both time and offset are nonzero can tell a value that follows their sum
    // from one that follows t alone. The up vector is compared as it comes, without normalizing:
    // at t = 0 its length is 0.9.
    const Case cases[] = {
        {0, 0.0f, {-21.8536f, 150.0f, -41.3728f}, {5.0f, 100.0f, 0.0f}, {0.0f, 0.9f, 0.0f}},
        {1000, 8000.0f, {-100.7783f, 173.3422f, 59.8332f}, {37.7195f, 100.0f, 35.2800f}, {0.0f, 0.93272f, 0.019867f}},
        {20000, -5000.0f, {93.5480f, 132.8532f, -139.9893f}, {42.4151f, 100.0f, -239.7311f}, {0.0f, 0.93742f, -0.07568f}},
    };
    for (const Case &c : cases) {
        CCamera camera;
        CLandscape::cameraAt(c.t, c.offset, &camera);
        const std::string at = "t " + std::to_string(c.t) + " offset " + std::to_string(c.offset);
        expectNear(camera.eye, c.eye, "eye at " + at);
        expectNear(camera.centre, c.centre, "centre at " + at);
        expectNear(camera.up, c.up, "up at " + at);
    }
}

TEST(CLandscape, ParticlesFallSwayAndRestartAtTheTop)
{
    struct Case
    {
        const char *what;
        CLandscape::Particle before;
        int t;
        float frameFactor;
        Vec after;
    };
    // sin(785 / 500) is 1 to 6 places; at t = 0 only the z sway, sin(speed), moves.
    const Case cases[] = {
        {"falls by 0.1 x speed per frame-factor unit", {{10, 100, 20}, 2.0f}, 0, 2.0f, {10, 99.6f, 20 + 0.909297f}},
        {"frame factor 0: no fall, sways still apply", {{10, 100, 20}, 1.0f}, 785, 0.0f,
         {11.5f, 100.0f, 20 + float(std::sin(785 / 800.0 + 1.0))}},
        {"dropping below 0 restarts at exactly 256", {{10, 0.05f, 20}, 1.0f}, 0, 1.0f, {10, 256.0f, 20 + 0.841471f}},
        {"landing on exactly 0 stays", {{10, 0.5f, 20}, 5.0f}, 0, 1.0f, {10, 0.0f, 20 - 0.958924f}},
    };
    for (const Case &c : cases) {
        CLandscape::Particle particle = c.before;
        CLandscape::updateParticle(particle, c.t, c.frameFactor);
        EXPECT_NEAR(particle.position.x, c.after.x, 1e-4) << c.what;
        EXPECT_NEAR(particle.position.y, c.after.y, 1e-4) << c.what;
        EXPECT_NEAR(particle.position.z, c.after.z, 1e-4) << c.what;
        // Speed must survive unchanged, since it sets both the fall rate and the phase of the z
        // sway.
        EXPECT_EQ(particle.speed, c.before.speed) << c.what;
    }
}

TEST(CLandscape, HeightMapReadsTopLeftBytesOfAn8BitImage)
{
    // Wider and taller than needed, with a row pitch larger than 256: only the top-left 256x256 count.
    const std::string path = writeBmp("heightmap-300x260.bmp", 300, 260, 8);
    auto box = std::make_unique<FieldBox>();
    CLandscape::HeightField &field = box->field;
    ASSERT_TRUE(CLandscape::readHeightMap(path.c_str(), field));
    struct Case
    {
        int i, j;
    };
    // Column and row weigh differently in the byte, so swapped indices show up: (17, 3) gives 23,
    // but (3, 17) would give 37. The far corner wraps: 255 + 510 = 765, mod 256 is 253, a height
    // of 50.6.
    for (const Case &c : {Case{0, 0}, Case{255, 0}, Case{0, 255}, Case{17, 3}, Case{255, 255}, Case{127, 64}}) {
        const int byte = (c.i + 2 * c.j) % 256;
        const float *v = field[c.i][c.j];
        EXPECT_FLOAT_EQ(v[0], 4.0f * c.i) << c.i << "," << c.j;
        EXPECT_FLOAT_EQ(v[1], byte / 5.0f) << c.i << "," << c.j;
        EXPECT_FLOAT_EQ(v[2], -4.0f * c.j) << c.i << "," << c.j;
    }
    EXPECT_FLOAT_EQ(field[255][0][1], 51.0f);  // byte 255, the highest ground
}

TEST(CLandscape, UnusableHeightMapGivesOneLineAndFlatGround)
{
    struct Case
    {
        const char *what;
        std::string path;
        std::string message;
    };
    const std::string missing = std::string(ZORV_BINARY_DIR) + "/no-such-heightmap.bmp";
    const std::string rgb = writeBmp("heightmap-rgb.bmp", 256, 256, 24);
    // One pixel short in a single direction each, to pin the limit. Padding brings the pitch of
    // the narrow image to 256, so only its width gives it away.
    const std::string narrow = writeBmp("heightmap-255x256.bmp", 255, 256, 8);
    const std::string shallow = writeBmp("heightmap-256x255.bmp", 256, 255, 8);
    // The loader turns these into 8-bit surfaces of sufficient size, yet they must be refused like
    // the 24-bit image.
    const std::string oneBit = writeLowDepthBmp("heightmap-1bit.bmp", 1);
    const std::string fourBits = writeLowDepthBmp("heightmap-4bit.bmp", 4);
    const std::string tooSmall = "\" is not an 8-bit height map of at least 256x256 pixels!\n";
    const std::string empty = std::string(ZORV_BINARY_DIR) + "/heightmap-empty.bmp";
    std::ofstream(empty, std::ios::binary).flush();
    const std::string cut = writeBmp("heightmap-cut.bmp", 256, 256, 8);
    // Keeps 32768 of 66614 bytes. Headers and palette end at 1078, so the file still announces
    // 256x256 pixels but runs out of rows.
    std::filesystem::resize_file(cut, 256 * 128);
    const Case cases[] = {
        {"missing", missing, "error: couldn't open \"" + missing + "\"!\n"},
        {"not a BMP", GLContext::sourcePath("CMakeLists.txt"),
         "error: \"" + GLContext::sourcePath("CMakeLists.txt") + "\" is not a valid BMP image!\n"},
        {"empty", empty, "error: \"" + empty + "\" is not a valid BMP image!\n"},
        {"cut inside the pixels", cut, "error: \"" + cut + "\" is not a valid BMP image!\n"},
        {"24 bits per pixel", rgb, "error: \"" + rgb + tooSmall},
        {"255 wide", narrow, "error: \"" + narrow + tooSmall},
        {"255 high", shallow, "error: \"" + shallow + tooSmall},
        {"1 bit per pixel, widened by the loader", oneBit, "error: \"" + oneBit + tooSmall},
        {"4 bits per pixel, widened by the loader", fourBits, "error: \"" + fourBits + tooSmall},
    };
    for (const Case &c : cases) {
        auto box = std::make_unique<FieldBox>();
        CLandscape::HeightField &field = box->field;
        // make_unique zeroes the field, so without this fill the check for height 0 would pass
        // even if the reader wrote nothing.
        for (int i = 0; i < CLandscape::kGridSize; ++i)
            for (int j = 0; j < CLandscape::kGridSize; ++j)
                field[i][j][1] = 99.0f;
        // The capture must be collected before the next case starts one, as googletest allows a
        // single stderr capture at a time.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(CLandscape::readHeightMap(c.path.c_str(), field)) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.what;
        // 255 is a multiple of both 51 and 17, so the samples include the first and last column
        // and row.
        for (int i = 0; i < CLandscape::kGridSize; i += 51) {
            for (int j = 0; j < CLandscape::kGridSize; j += 17) {
                EXPECT_EQ(field[i][j][0], 4.0f * i) << c.what;
                EXPECT_EQ(field[i][j][1], 0.0f) << c.what;
                EXPECT_EQ(field[i][j][2], -4.0f * j) << c.what;
            }
        }
    }
}

TEST(CLandscape, FlashesCutTheCameraOnTheFrameAfterTheirTime)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CLandscape>();
    struct Case
    {
        int localMs;
        float offsetAfter;
    };
    // Each pair of frames brackets a change: at exactly 8000 the offset is still 0, and the frame
    // at 8010 leaves 8000. The last pair shows that nothing more changes up to 40000.
    const Case frames[] = {{0, 0.0f},      {8000, 0.0f},      {8010, 8000.0f},  {16000, 8000.0f},
                           {16010, -5000.0f}, {24000, -5000.0f}, {24010, 7000.0f}, {32000, 7000.0f},
                           {32010, 13000.0f}, {40000, 13000.0f}};
    for (const Case &frame : frames) {
        SceneFrame::render(scene.get(), frame.localMs, frame.localMs);
        EXPECT_EQ(scene->getCameraTimeOffset(), frame.offsetAfter) << "after the frame at " << frame.localMs;
    }
}

TEST(CLandscape, DrawsALitPictureInsideTheLetterbox)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CLandscape>();
    // A quiet moment, credits on screen ("plenk"), after the second cut with two lines of credits.
    for (int localMs : {2000, 9500, 18000}) {
        const SceneFrame::Stats stats = SceneFrame::settleAndMeasure(scene.get(), localMs, localMs);
        // The mean rules out a black picture and the deviation one of a single even colour, which
        // could be bright enough to pass the first check.
        EXPECT_GT(stats.mean, 10.0) << "black at " << localMs;
        EXPECT_GT(stats.deviation, 10.0) << "flat at " << localMs;
        EXPECT_EQ(stats.letterboxMax, 0) << "letterbox not black at " << localMs;
    }
}
