#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Where the frames come from: a video decoded by ffmpeg into a pipe of raw RGB frames (size and frame rate
// from ffprobe), or a file (or standard input) of raw RGB frames of a size and rate given.
class CFrameSource
{
public:
    CFrameSource() = default;
    CFrameSource(const CFrameSource &) = delete;
    CFrameSource &operator=(const CFrameSource &) = delete;
    ~CFrameSource();

    // A video file ffmpeg reads; false with getError() when it is none.
    bool openVideo(const std::string &path);
    // Raw frames of width x height px, 3 bytes a pixel, rows top first; "-" is standard input.
    bool openRaw(const std::string &path, int width, int height, double fps);
    // The next whole frame into rgb (width x height x 3 bytes); false at the end.
    bool read(std::uint8_t *rgb);
    // Closes the source; false when the decoder reported a failure.
    bool close();

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    double getFps() const { return fps; }
    const std::string &getError() const { return error; }

private:
    std::FILE *stream = nullptr;
    bool piped = false;
    int width = 0, height = 0;
    double fps = 0;
    std::string error;
};
