#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// ffmpeg turning raw RGB frames and the soundtrack into H.264; the target name appears only on success.
// Frames go to ffmpeg from a thread of their own, so the caller draws the next frame while ffmpeg takes
// this one.
class CVideoEncoder
{
public:
    CVideoEncoder();
    // Aborts an encoding still open.
    ~CVideoEncoder();
    CVideoEncoder(const CVideoEncoder &) = delete;
    CVideoEncoder &operator=(const CVideoEncoder &) = delete;

    // How the frames handed to writeFrame lie in memory: top-down RGB, or the rows as GL reads them back,
    // bottom-up, 4 bytes a pixel in the order B, G, R and one byte ffmpeg ignores.
    enum class Rows { RgbTopDown, BgrxBottomUp };

    // Scales the frames into a video of width x height px, shape kept, centred, black around (call before open).
    void setOutputSize(int width, int height);
    // The layout of the frames from the next open on (RgbTopDown unless told); ffmpeg turns the rows and
    // drops the fourth byte itself, so both give the same video byte for byte.
    void setInputRows(Rows rows) { inputRows = rows; }
    // Starts ffmpeg for frameCount frames of width x height px at fps (audioPath empty: silent); false with getError().
    bool open(const std::string &path, int width, int height, int fps, int frameCount, const std::string &audioPath);
    // Queues one frame of width x height px in the input layout for ffmpeg (copied; waits while the queue is full);
    // false once ffmpeg has gone.
    bool writeFrame(const unsigned char *rgb);
    // The same for a frame that fill writes straight into the queue's next slot, all of its bytes; fill is not
    // called once ffmpeg has gone.
    bool writeFrameWith(const std::function<void(unsigned char *slot)> &fill);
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
    // The writer thread: hands the queued frames to ffmpeg in order until closed or ffmpeg fails.
    void writeQueued();
    // Ends the writer thread after the frames already queued (all of them unless ffmpeg has gone).
    void stopWriter();

    // The encoder between a successful open and its finish or abort. Global: abortOpen runs from Xlib's handler
    // for a lost display, which gets no pointer of ours.
    static CVideoEncoder *openEncoder;

    std::string target;     // the name the finished video gets
    std::string temporary;  // where ffmpeg writes meanwhile
    std::string error;
    size_t frameBytes;
    int outputWidth;        // px of the video; 0: the frames' own size
    int outputHeight;       // px
    Rows inputRows = Rows::RgbTopDown;
    pid_t child;            // ffmpeg, or -1
    int input;              // write end of ffmpeg's standard input, or -1

    std::vector<std::vector<unsigned char>> queue;  // frames on their way to ffmpeg, a ring
    size_t first;           // ring index of the oldest queued frame
    size_t queued;          // frames in the ring
    bool closing;           // no more frames will come
    bool failed;            // ffmpeg stopped taking frames
    std::mutex lock;        // guards first, queued, closing and failed
    std::condition_variable changed;
    std::thread writer;
};
