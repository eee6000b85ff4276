#pragma once

#include <atomic>
#include <chrono>

#include "audio/CSoundBackend.h"

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// The desktop's sound server through libpulse's threaded main loop. The heard position is the server's own: every
// query asks for a fresh timing update and answers from the newest one that came back, carried forward by wall time
// only while the server said the stream was playing, and never beyond what it has been given. Silence is written
// while the feed is stopped, so the stream never underruns on purpose and every frame given is heard.
class CPulseBackend : public CSoundBackend
{
public:
    static constexpr int kTargetLatencyMs = 50;  // buffer the server is asked to keep ahead of the listener
    static constexpr int kConnectTimeoutMs = 2000;

    CPulseBackend() = default;
    ~CPulseBackend() override;
    CPulseBackend(const CPulseBackend &) = delete;
    CPulseBackend &operator=(const CPulseBackend &) = delete;

    bool open(CTrackFeed *feed) override;
    int64_t heardFrame() override;
    double latencyMs() const override;
    const char *name() const override { return "pulse"; }
    bool isLost() const override { return lost.load(); }

private:
    static void writeWanted(pa_stream *stream, size_t bytes, void *self);
    static void timingArrived(pa_stream *stream, int success, void *self);
    // The server went away or dropped the stream (main loop thread).
    static void contextChanged(pa_context *context, void *self);
    static void streamChanged(pa_stream *stream, void *self);
    // The server moved the stream to another sink: the next query waits for that sink's timing.
    static void streamMoved(pa_stream *stream, void *self);
    // Writes what the server asks for (main loop locked).
    void write(size_t bytes);
    // Waits on the main loop (locked) until ready() or the timeout; false on a timeout or a failure.
    template <typename Ready>
    bool waitFor(Ready ready);
    void close();

    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
    CTrackFeed *feed = nullptr;
    int64_t base = 0;           // the feed's device frames written before this stream's first
    bool written = false;       // the stream has had its first frames (mainloop lock)
    std::atomic<bool> lost{false};
    // The newest timing report, under the main loop's lock.
    bool updatePending = false;
    std::chrono::steady_clock::time_point askedAt;  // when the pending update was asked for
    bool reported = false;
    int64_t reportedFrame = 0;  // heard device frame when the report arrived
    bool reportPlaying = false;
    std::chrono::steady_clock::time_point reportedAt;
    double latency = 0.0;       // ms
    int64_t lastHeard = 0;      // device frames, what the last query answered
};
