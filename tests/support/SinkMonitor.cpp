/*
 * Records a PulseAudio source on a background thread and dates each chunk by when it was heard.
 * The constructor opens the stream and starts the thread, which appends chunks under the lock;
 * callers receive copies taken under the same lock. On destruction the thread is joined before the
 * connection is freed, because the thread reads from it.
 */
#include "SinkMonitor.h"

#include <pulse/simple.h>

#include <chrono>

namespace {

constexpr int kRate = 44100;  // Hz, the test sink's rate

}  // namespace

double SinkMonitor::nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SinkMonitor::SinkMonitor(const char *source)
{
    const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    // A frame is two 16-bit samples, so fragments are 256 x 4 = 1024 bytes, about 5.8 ms of sound.
    attr.fragsize = kChunkFrames * 4;
    int error = 0;
    connection = pa_simple_new(nullptr, "zorv-test-monitor", PA_STREAM_RECORD, source, "monitor", &format,
                               nullptr, &attr, &error);
    recording = connection != nullptr;
    if (recording)
        reader = std::thread(&SinkMonitor::run, this);
}

SinkMonitor::~SinkMonitor()
{
    stopping = true;
    if (reader.joinable())
        reader.join();
    if (connection)
        pa_simple_free(connection);
}

void SinkMonitor::run()
{
    recorded.reserve(static_cast<size_t>(kRate) * 60 / kChunkFrames);
    while (!stopping) {
        Chunk chunk;
        int error = 0;
        if (pa_simple_read(connection, chunk.samples, sizeof chunk.samples, &error) < 0)
            return;
        const pa_usec_t latency = pa_simple_get_latency(connection, &error);
        // The latency is in microseconds: a chunk read at 5000 ms with a latency of 20000 is dated
        // 4980 ms.
        chunk.heardMs = nowMs() - static_cast<double>(latency) / 1000.0;
        std::lock_guard<std::mutex> guard(lock);
        recorded.push_back(chunk);
    }
}

std::vector<SinkMonitor::Chunk> SinkMonitor::chunks(double until) const
{
    constexpr double kCatchUpMs = 3000.0;
    if (until <= 0.0)
        until = nowMs();
    const double giveUp = nowMs() + kCatchUpMs;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock);
            // Without a connection this returns an empty list at once instead of waiting out the
            // deadline.
            if ((!recorded.empty() && recorded.back().heardMs >= until) || nowMs() > giveUp || !recording)
                return recorded;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
