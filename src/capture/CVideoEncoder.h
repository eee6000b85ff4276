#pragma once

#include <sys/types.h>

#include <string>

// An ffmpeg process turning raw top-down RGB frames into an H.264 (yuv420p) video with the soundtrack
// muxed in. It writes to a hidden temporary name next to the target; the target name appears only when
// the whole video was written, and the temporary file is removed on every failure.
class CVideoEncoder
{
public:
    CVideoEncoder();
    // Aborts an encoding still open.
    ~CVideoEncoder();
    CVideoEncoder(const CVideoEncoder &) = delete;
    CVideoEncoder &operator=(const CVideoEncoder &) = delete;

    // Starts ffmpeg for frameCount frames of width x height px at fps; audioPath may be empty (no sound).
    // False with getError() set when ffmpeg is missing or the file cannot be written.
    bool open(const std::string &path, int width, int height, int fps, int frameCount, const std::string &audioPath);
    // Hands ffmpeg one frame of width x height x 3 bytes; false once ffmpeg has gone.
    bool writeFrame(const unsigned char *rgb);
    // Ends the input, waits for ffmpeg and moves the video under its name; false (nothing left) on failure.
    bool finish();
    // Stops ffmpeg and removes the temporary file.
    void abort();

    const std::string &getError() const { return error; }  // one line, without the program name

private:
    // Waits for ffmpeg; true when it exited with status 0.
    bool reap();

    std::string target;     // the name the finished video gets
    std::string temporary;  // where ffmpeg writes meanwhile
    std::string error;
    size_t frameBytes;
    pid_t child;            // ffmpeg, or -1
    int input;              // write end of ffmpeg's standard input, or -1
};
