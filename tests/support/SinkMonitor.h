#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Records a monitor of the test sound server (the sink "zorvtest"'s unless named) on a thread of its own and notes, for every
// chunk, the steady-clock time at which its last frame was sounded by the sink: the reference for "heard now".
class SinkMonitor
{
public:
    static constexpr int kChunkFrames = 256;

    struct Chunk
    {
        double heardMs;                      // steady ms when the chunk's last frame sounded
        int16_t samples[kChunkFrames * 2];   // stereo
    };

    // Starts recording source; isRecording() tells whether the server answered.
    explicit SinkMonitor(const char *source = "zorvtest.monitor");
    ~SinkMonitor();
    bool isRecording() const { return recording; }

    // The chunks recorded up to steady ms until (now when 0): waits for the recording to catch up, a few seconds at
    // most.
    std::vector<Chunk> chunks(double until = 0.0) const;

    // Steady ms now, on the clock heardMs uses.
    static double nowMs();

private:
    void run();

    struct pa_simple *connection = nullptr;
    bool recording = false;
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    std::vector<Chunk> recorded;
    std::thread reader;
};
