#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/CVideoEncoder.h"

namespace {

constexpr int kWidth = 256;  // px of the test frames: a few of them fill the pipe to the encoder
constexpr int kHeight = 64;  // px
constexpr int kFps = 25;
constexpr int kFrames = 40;  // more than the frames that can wait for the encoder
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * kHeight * 3;

// A folder with a stand-in "ffmpeg" first on PATH for the test's life: script is its body, run by sh with
// the output file (the last argument, "file:" removed) in $out.
class StandInEncoder
{
public:
    explicit StandInEncoder(const std::string &script)
    {
        char pattern[] = "/tmp/zorv-encoder-XXXXXX";
        folder = mkdtemp(pattern);
        const std::string path = folder + "/ffmpeg";
        std::ofstream(path) << "#!/bin/sh\nfor out; do :; done\nout=${out#file:}\n" << script << "\n";
        chmod(path.c_str(), 0755);
        const char *old = std::getenv("PATH");
        oldPath = old ? old : "";
        setenv("PATH", (folder + ":" + oldPath).c_str(), 1);
    }
    ~StandInEncoder()
    {
        setenv("PATH", oldPath.c_str(), 1);
        std::filesystem::remove_all(folder);
    }
    std::string file(const char *name) const { return folder + "/" + name; }
    // Names in the folder besides the stand-in itself.
    std::vector<std::string> others() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename() != "ffmpeg")
                names.push_back(entry.path().filename());
        return names;
    }

private:
    std::string folder;
    std::string oldPath;
};

// Frame k: every byte a function of k and its place, so any frame out of order or torn shows.
std::vector<unsigned char> frame(int k)
{
    std::vector<unsigned char> bytes(kFrameBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((k * 131 + i * 7) & 0xff);
    return bytes;
}

}  // namespace

// Frames reach ffmpeg from the encoder's own thread: all of them, whole and in order, and the video
// appears under its name only once ffmpeg is done.
TEST(VideoEncoder, FramesReachTheEncoderWholeAndInOrder)
{
    const StandInEncoder ffmpeg("cat > \"$out\"");
    const std::string path = ffmpeg.file("video.mp4");
    CVideoEncoder encoder;
    ASSERT_TRUE(encoder.open(path, kWidth, kHeight, kFps, kFrames, "")) << encoder.getError();
    std::vector<unsigned char> expected;
    for (int k = 0; k < kFrames; ++k) {
        const std::vector<unsigned char> bytes = frame(k);
        ASSERT_TRUE(encoder.writeFrame(bytes.data())) << "frame " << k;
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    ASSERT_TRUE(encoder.finish()) << encoder.getError();
    std::ifstream written(path, std::ios::binary);
    const std::vector<unsigned char> got((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "frames torn or out of order";
    EXPECT_EQ(ffmpeg.others(), std::vector<std::string>{"video.mp4"});
}

// An encoder that stops taking frames after the first one: the writes or the finish fail, say so, and
// nothing is left behind (nor does the broken pipe end the process).
TEST(VideoEncoder, AnEncoderThatStopsLeavesNoFileAndSaysSo)
{
    const StandInEncoder ffmpeg("head -c " + std::to_string(kFrameBytes) + " > \"$out\"; exit 1");
    const std::string path = ffmpeg.file("video.mp4");
    CVideoEncoder encoder;
    ASSERT_TRUE(encoder.open(path, kWidth, kHeight, kFps, kFrames, "")) << encoder.getError();
    bool allTaken = true;
    for (int k = 0; k < kFrames && allTaken; ++k)
        allTaken = encoder.writeFrame(frame(k).data());
    const bool finished = encoder.finish();
    EXPECT_FALSE(allTaken && finished);
    EXPECT_NE(encoder.getError().find("ffmpeg failed"), std::string::npos) << encoder.getError();
    EXPECT_TRUE(ffmpeg.others().empty());
}

// The frames as GL reads them back (rows bottom-up, B, G, R and a byte to ignore) give ffmpeg's video byte for
// byte as the same frames in top-down RGB do, unscaled and scaled into a larger picture with bars; the
// real encoder, a frame that changes everywhere, and a fourth byte that is noise.
TEST(VideoEncoder, FramesAsReadBackGiveTheSameVideoAsTopDownRgb)
{
    char pattern[] = "/tmp/zorv-readback-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    struct Case { int outputWidth, outputHeight; };
    for (const Case &c : {Case{0, 0}, Case{600, 200}}) {
        std::vector<unsigned char> videos[2];
        for (const CVideoEncoder::Rows rows : {CVideoEncoder::Rows::RgbTopDown, CVideoEncoder::Rows::BgrxBottomUp}) {
            const bool bgrx = rows == CVideoEncoder::Rows::BgrxBottomUp;
            const std::string path = folder + (bgrx ? "/bgrx.mp4" : "/rgb.mp4");
            CVideoEncoder encoder;
            encoder.setOutputSize(c.outputWidth, c.outputHeight);
            encoder.setInputRows(rows);
            ASSERT_TRUE(encoder.open(path, kWidth, kHeight, kFps, kFrames / 4, "")) << encoder.getError();
            for (int k = 0; k < kFrames / 4; ++k) {
                std::vector<unsigned char> rgb(kFrameBytes);  // every row and channel its own, so a turn shows
                for (size_t i = 0; i < rgb.size(); ++i) {
                    const size_t y = i / (kWidth * 3), x = i / 3 % kWidth, channel = i % 3;
                    rgb[i] = static_cast<unsigned char>((x * 3 + y * y * 5 + channel * 71 + k * 13) & 0xff);
                }
                std::vector<unsigned char> read(static_cast<size_t>(kWidth) * kHeight * 4);
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        const unsigned char *from = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
                        unsigned char *to = &read[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
                        to[0] = from[2];
                        to[1] = from[1];
                        to[2] = from[0];
                        to[3] = static_cast<unsigned char>(x * 37 + y * 11 + k);
                    }
                ASSERT_TRUE(encoder.writeFrame(bgrx ? read.data() : rgb.data())) << encoder.getError();
            }
            ASSERT_TRUE(encoder.finish()) << encoder.getError();
            std::ifstream file(path, std::ios::binary);
            videos[bgrx ? 1 : 0].assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        EXPECT_FALSE(videos[0].empty());
        EXPECT_TRUE(videos[0] == videos[1]) << "output " << c.outputWidth << "x" << c.outputHeight;
    }
    std::filesystem::remove_all(folder);
}
