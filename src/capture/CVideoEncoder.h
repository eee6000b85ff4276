#pragma once

#include <sys/types.h>

#include <string>

// ffmpeg turning raw RGB frames and the soundtrack into H.264; the target name appears only on success.
class CVideoEncoder
{
public:
    CVideoEncoder();
    // Aborts an encoding still open.
    ~CVideoEncoder();
    CVideoEncoder(const CVideoEncoder &) = delete;
    CVideoEncoder &operator=(const CVideoEncoder &) = delete;

    // Scales the frames into a video of width x height px, shape kept, centred, black around (call before open).
    void setOutputSize(int width, int height);
    // Starts ffmpeg for frameCount frames of width x height px at fps (audioPath empty: silent); false with getError().
    bool open(const std::string &path, int width, int height, int fps, int frameCount, const std::string &audioPath);
    // Hands ffmpeg one frame of width x height x 3 bytes; false once ffmpeg has gone.
    bool writeFrame(const unsigned char *rgb);
    // Ends the input, waits for ffmpeg and moves the video under its name; false (nothing left) on failure.
    bool finish();
    // Stops ffmpeg and removes the temporary file.
    void abort();
    // abort on the encoder that is open now, if any; for a process about to end without unwinding.
    static void abortOpen();

    const std::string &getError() const { return error; }  // one line, without the program name

private:
    // Waits for ffmpeg; true when it exited with status 0.
    bool reap();

    static CVideoEncoder *openEncoder;  // the encoder between a successful open and its finish or abort

    std::string target;     // the name the finished video gets
    std::string temporary;  // where ffmpeg writes meanwhile
    std::string error;
    size_t frameBytes;
    int outputWidth;        // px of the video; 0: the frames' own size
    int outputHeight;       // px
    pid_t child;            // ffmpeg, or -1
    int input;              // write end of ffmpeg's standard input, or -1
};
