/*
 * Plays the feed through a PulseAudio server and works out which frame is being heard. open
 * connects a context, then a stream, on a threaded main loop; from then on the library's thread
 * calls writeWanted for more audio, which write renders from the feed. heardFrame asks for a
 * timing report, timingArrived stores it, and the steady clock carries the position on from there.
 * Callbacks run on the loop's thread with its lock held, so other threads take that lock to read
 * the report.
 */
#include "audio/CPulseBackend.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <thread>

#include "audio/CDecodedTrack.h"
#include "audio/CTrackFeed.h"

namespace {

constexpr int kFrameBytes = 4;           // 16-bit stereo
constexpr int kMaxCarryMs = 100;         // wall time a report is carried forward at most
constexpr double kUsecPerMs = 1000.0;
constexpr int kPollMs = 1;               // while waiting for the server during open
constexpr int kFreshWaitMs = 20;         // longest wait for a timing update when the last one is too old to carry
constexpr int kFreshPollUs = 200;

using Clock = std::chrono::steady_clock;

int64_t usecToFrames(pa_usec_t usec)
{
    return static_cast<int64_t>(usec * kOutputRate / PA_USEC_PER_SEC);
}

}  // namespace

CPulseBackend::~CPulseBackend()
{
    close();
}

// Called and left with the loop's lock held. The lock is released for each sleep, or the loop's
// thread could not make the progress that ready tests for. A failed context or stream, or the
// timeout, ends the wait with false.
template <typename Ready>
bool CPulseBackend::waitFor(Ready ready)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
    while (!ready()) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            return false;
        if (stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            return false;
        if (Clock::now() > deadline)
            return false;
        pa_threaded_mainloop_unlock(loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        pa_threaded_mainloop_lock(loop);
    }
    return true;
}

bool CPulseBackend::open(CTrackFeed *newFeed)
{
    feed = newFeed;
    // Positions are counted in feed frames, so a backend opened later carries on from what the
    // feed has already handed out.
    base = feed->getWritten();
    lastHeard = base;
    reportedFrame = base;
    loop = pa_threaded_mainloop_new();
    if (!loop)
        return false;
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "zorv");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "org.zorv.zorv");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "zorv", properties);
    pa_proplist_free(properties);
    if (context)
        pa_context_set_state_callback(context, &CPulseBackend::contextChanged, this);
    // No autospawn: a desktop has its server running; where none runs, the next backend is tried.
    if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop) < 0) {
        close();
        return false;
    }
    pa_threaded_mainloop_lock(loop);
    bool ready = waitFor([&] { return pa_context_get_state(context) == PA_CONTEXT_READY; });
    if (ready) {
        const pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<uint32_t>(kOutputRate),
                                  static_cast<uint8_t>(kOutputChannels)};
        stream = pa_stream_new(context, "soundtrack", &format, nullptr);
        ready = stream != nullptr;
    }
    if (ready) {
        // Set before connecting, so the server's first request for data finds its callback in
        // place.
        pa_stream_set_write_callback(stream, &CPulseBackend::writeWanted, this);
        pa_stream_set_state_callback(stream, &CPulseBackend::streamChanged, this);
        pa_stream_set_moved_callback(stream, &CPulseBackend::streamMoved, this);
        pa_buffer_attr attr;
        // -1 leaves a field to the server; only tlength is chosen here, at 1764 bytes for each 10
        // ms (441 frames of 4 bytes).
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(kTargetLatencyMs * kOutputRate / 1000 * kFrameBytes);
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        // The whole latency is ours to set; timing is asked for by every query, never interpolated by the library.
        const pa_stream_flags_t flags = PA_STREAM_ADJUST_LATENCY;
        ready = pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) == 0 &&
                waitFor([&] { return pa_stream_get_state(stream) == PA_STREAM_READY; });
    }

    // Released before close, because stopping the loop waits for its thread, which needs the lock
    // to finish.
    pa_threaded_mainloop_unlock(loop);
    if (!ready)
        close();
    return ready;
}

// Stops the loop's thread first, so no callback runs during the teardown and no lock is needed;
// then stream, context and loop go in that order, each before what it was made from. The pointers
// are reset, so a second call, as from the destructor after a failed open, does nothing.
void CPulseBackend::close()
{
    if (loop)
        pa_threaded_mainloop_stop(loop);
    // Without this the disconnect below would report a terminated state and mark the backend as
    // lost.
    if (context)
        pa_context_set_state_callback(context, nullptr, nullptr);
    if (stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    if (loop) {
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }
}

void CPulseBackend::contextChanged(pa_context *context, void *self)
{
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
        static_cast<CPulseBackend *>(self)->lost = true;
}

void CPulseBackend::streamChanged(pa_stream *stream, void *self)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        static_cast<CPulseBackend *>(self)->lost = true;
}

void CPulseBackend::streamMoved(pa_stream *, void *self)
{
    // A report from the former sink no longer tells the position: heardFrame stops carrying it on
    // and waits briefly for a new one.
    static_cast<CPulseBackend *>(self)->reported = false;
}

void CPulseBackend::writeWanted(pa_stream *, size_t bytes, void *self)
{
    static_cast<CPulseBackend *>(self)->write(bytes);
}

void CPulseBackend::write(size_t bytes)
{
    while (bytes >= static_cast<size_t>(kFrameBytes)) {
        void *data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data)
            return;
        // The library may offer less room than asked, hence the loop. Only whole frames are
        // written: 1023 bytes are cut to 1020, 255 frames.
        size = std::min(size, bytes) / kFrameBytes * kFrameBytes;
        const int64_t at = feed->render(static_cast<int16_t *>(data), static_cast<int>(size / kFrameBytes));
        // The stream's time counts from its first frame, wherever the feed stood by then.
        if (!written) {
            base = at;
            written = true;
        }
        if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= size;
    }
}

void CPulseBackend::timingArrived(pa_stream *stream, int success, void *selfPointer)
{
    CPulseBackend *self = static_cast<CPulseBackend *>(selfPointer);
    // Cleared even when the update failed, so the next heardFrame can ask again.
    self->updatePending = false;
    pa_usec_t heard = 0;
    const pa_timing_info *info = pa_stream_get_timing_info(stream);
    if (!success || !info || pa_stream_get_time(stream, &heard) < 0)
        return;
    self->reported = true;
    // With base 1000, 500000 us of stream time mean feed frame 23050.
    self->reportedFrame = self->base + usecToFrames(heard);
    self->reportedAt = Clock::now();
    // Not playing: the server is prebuffering after an underrun, corked, or its sink is suspended.
    self->reportPlaying = info->playing && !pa_stream_is_corked(stream) && pa_stream_is_suspended(stream) != 1;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &latency, &negative) == 0)
        self->latency = negative ? 0.0 : static_cast<double>(latency) / kUsecPerMs;
}

int64_t CPulseBackend::heardFrame()
{
    if (!stream || lost)
        return lastHeard;
    pa_threaded_mainloop_lock(loop);
    const Clock::time_point asked = Clock::now();
    if (!updatePending) {
        if (pa_operation *update = pa_stream_update_timing_info(stream, &CPulseBackend::timingArrived, this)) {
            // Dropping the reference does not cancel the request; timingArrived still runs.
            pa_operation_unref(update);
            updatePending = true;
            askedAt = asked;
        }
    }
    // A report older than the longest carry (the first query after a while) is not used: the fresh one is awaited,
    // but only when asked for now, so a server that has stopped answering costs each frame nothing.
    while (updatePending && askedAt == asked &&
           (!reported || asked - reportedAt > std::chrono::milliseconds(kMaxCarryMs)) &&
           Clock::now() - asked < std::chrono::milliseconds(kFreshWaitMs)) {
        // timingArrived needs the lock to run, so it is released while sleeping.
        pa_threaded_mainloop_unlock(loop);
        std::this_thread::sleep_for(std::chrono::microseconds(kFreshPollUs));
        pa_threaded_mainloop_lock(loop);
    }
    int64_t heard = reportedFrame;
    if (reported && reportPlaying) {
        const auto carried = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - reportedAt);
        // A report 30 ms old adds 1323 frames; past 100 ms the addition stays at 4410, so the
        // position stands still when reports stop coming.
        const int64_t carryUs = std::min<int64_t>(carried.count(), int64_t{kMaxCarryMs} * 1000);
        heard += carryUs * kOutputRate / 1000000;
    }
    pa_threaded_mainloop_unlock(loop);
    // The carried position can pass what was rendered, and a fresh report can fall short of an
    // earlier estimate: the first limit keeps to frames already written, the second keeps the
    // position from going back.
    heard = std::min(heard, feed->getWritten());
    lastHeard = std::max(lastHeard, heard);
    return lastHeard;
}

double CPulseBackend::latencyMs() const
{
    if (!loop)
        return 0.0;
    pa_threaded_mainloop_lock(loop);
    // Copied under the lock because timingArrived writes it on the loop's thread.
    const double ms = latency;
    pa_threaded_mainloop_unlock(loop);
    return ms;
}
