/*
 * Decodes an MP3 through mpg123 into one 16-bit stereo buffer, sized from the stream's length
 * before the first read. prepare opens the stream and allocates; decodeAll then reads it, on the
 * caller's thread for load, on a background one for open. Audio already at the output rate goes
 * straight into samples; other rates are gathered in source and resampled by convert. Both ways
 * end in publish, whose count tells readers how far they may read and wakes waitFor. clear joins
 * the decoder before it frees the buffers.
 */
#include "audio/CDecodedTrack.h"

#include <mpg123.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "audio/CResampler.h"

namespace {

constexpr size_t kReadChunk = 1 << 15;       // bytes per mpg123_read: 93 ms of float stereo at 44100 Hz
constexpr int64_t kSliceFrames = 4096;       // resampled frames converted per step
constexpr int64_t kMaxSeconds = 3600;        // longest track we make room for
constexpr float kFullScale = 32768.0f;       // 16-bit sample value of 1.0
// Niceness of the background decoder: it runs hundreds of times faster than playback, so it can yield the cores
// to the start-up and the first frames.
constexpr int kDecoderNice = 10;

int16_t toSample(float v)
{
    // Rounded before clamping: 1.0 becomes 32768 and is cut to 32767, while -1.0 gives exactly
    // -32768.
    const float scaled = std::nearbyint(v * kFullScale);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Writes frames of interleaved float audio as 16-bit stereo: the first channel left, the last right.
void writeStereo(int16_t *out, const float *in, int64_t frames, int channels)
{
    for (int64_t i = 0; i < frames; ++i) {
        out[2 * i] = toSample(in[i * channels]);
        // With one channel both indices are i, so mono lands on both sides; with two they are 2i
        // and 2i + 1.
        out[2 * i + 1] = toSample(in[i * channels + channels - 1]);
    }
}

}  // namespace

CDecodedTrack::CDecodedTrack()
    : capacity(0), ready(0), ended(true), stopping(false), handle(nullptr), sourceCapacity(0), sourceFrames(0),
      converted(0), sourceRate(0), sourceChannels(0)
{
}

CDecodedTrack::~CDecodedTrack()
{
    clear();
}

void CDecodedTrack::joinEndedDecode()
{
    if (isDecoded() && decoder.joinable())
        decoder.join();
}

void CDecodedTrack::clear()
{
    // decodeAll looks at this flag between reads. It is lowered again after the join, or the next
    // decode would end before its first read.
    stopping = true;
    if (decoder.joinable())
        decoder.join();
    stopping = false;
    // decodeAll frees the handle itself, so one is left here only when prepare failed after
    // creating it.
    if (handle) {
        mpg123_close(handle);
        mpg123_delete(handle);
        handle = nullptr;
    }
    ready = 0;
    ended = true;
    samples.reset();
    capacity = 0;
    resampler.reset();
    source.clear();
    sourceCapacity = sourceFrames = converted = 0;
    sourceRate = sourceChannels = 0;
}

bool CDecodedTrack::load(const char *path)
{
    clear();
    if (!prepare(path))
        return false;
    if (!decodeAll() || getFrameCount() == 0) {
        clear();
        return false;
    }
    return true;
}

bool CDecodedTrack::open(const char *path)
{
    clear();
    if (!prepare(path))
        return false;
    decoder = std::thread([this] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kDecoderNice);  // this thread only, on Linux
        decodeAll();
    });
    return true;
}

bool CDecodedTrack::prepare(const char *path)
{
    static const bool initialised = (mpg123_init() == MPG123_OK);
    if (!initialised)
        return false;
    handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return false;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Allows float output only, at each rate mpg123 supports, so the decoder keeps the source's
    // own rate and CResampler does the conversion.
    mpg123_format_none(handle);
    const long *rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    bool ok = mpg123_open(handle, path) == MPG123_OK;
    ok = ok && mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK;
    ok = ok && encoding == MPG123_ENC_FLOAT_32 && channels >= 1 && channels <= 2 && rate > 0;
    int64_t length = 0;
    if (ok) {
        // The header's length is exact for a file with an encoder tag; any other file is counted frame by frame.
        long accurate = 0;
        double unused = 0.0;
        length = mpg123_length(handle);
        const int64_t longest = kMaxSeconds * rate;
        // A header length beyond the limit is also checked by counting; what is still longer is
        // cut to 3600 s, 158760000 frames at 44100 Hz.
        if (mpg123_getstate(handle, MPG123_ACCURATE, &accurate, &unused) != MPG123_OK || !accurate || length <= 0 ||
            length > longest) {
            mpg123_scan(handle);
            length = mpg123_length(handle);
        }
        length = std::min(length, longest);
        ok = length > 0;
    }
    if (ok) {
        sourceRate = static_cast<int>(rate);
        sourceChannels = channels;
        capacity = length;
        if (rate != kOutputRate) {
            resampler.reset(new CResampler(sourceRate, kOutputRate));
            sourceCapacity = length;
            capacity = resampler->outputFrames(length);
            source.assign(static_cast<size_t>(length) * channels, 0.0f);
            slice.assign(static_cast<size_t>(kSliceFrames) * channels, 0.0f);
        }
        samples.reset(new (std::nothrow) int16_t[static_cast<size_t>(capacity) * kOutputChannels]);
        readBuffer.assign(kReadChunk, 0);
        ok = samples != nullptr;
    }
    if (!ok) {
        clear();
        return false;
    }
    // Until here waitFor returns at once; from here it can block until decodeAll ends, so
    // decodeAll must follow.
    ended = false;
    return true;
}

bool CDecodedTrack::decodeAll()
{
    const int channels = sourceChannels;
    bool ok = true;
    while (!stopping) {
        size_t done = 0;
        const int result = mpg123_read(handle, readBuffer.data(), readBuffer.size(), &done);
        const float *chunk = reinterpret_cast<const float *>(readBuffer.data());
        if (resampler) {
            // A full read of stereo is 32768 / 4 / 2 = 4096 frames; the room left caps it, so a
            // stream longer than announced does not write past the buffer.
            const int64_t frames = std::min<int64_t>(done / sizeof(float) / channels, sourceCapacity - sourceFrames);
            std::copy(chunk, chunk + frames * channels, source.begin() + sourceFrames * channels);
            sourceFrames += frames;
            convert(sourceFrames, false);
        } else {
            const int64_t frames = std::min<int64_t>(done / sizeof(float) / channels, capacity - converted);
            writeStereo(samples.get() + converted * kOutputChannels, chunk, frames, channels);
            converted += frames;
            publish(converted);
        }
        // Looked at only after the frames are stored, since the read that reports the end can
        // still deliver some.
        if (result == MPG123_DONE)
            break;
        if (result == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0;
            int encoding = 0;
            mpg123_getformat(handle, &newRate, &newChannels, &encoding);
            // A stream that changes its format midway is not one track we can convert.
            if (newRate != sourceRate || newChannels != sourceChannels) {
                ok = false;
                break;
            }
        } else if (result != MPG123_OK) {
            ok = false;
            break;
        }
        if ((resampler ? sourceFrames == sourceCapacity : converted == capacity))
            break;  // all the room the header asked for
    }
    if (resampler && ok && !stopping)
        convert(sourceFrames, true);
    mpg123_close(handle);
    mpg123_delete(handle);
    handle = nullptr;
    {
        // Set under the lock, so a waiter that has just tested its condition cannot miss the
        // wake-up.
        std::lock_guard<std::mutex> held(lock);
        ended = true;
    }
    progress.notify_all();
    return ok;
}

void CDecodedTrack::convert(int64_t available, bool last)
{
    const int channels = sourceChannels;
    // With last set the target becomes the full output length, which brings out the tail held back
    // until then.
    const int64_t target =
        std::min(capacity, last ? resampler->outputFrames(available) : resampler->readyFrames(available));
    while (converted < target) {
        // 10000 new frames go out as 4096, 4096 and 1808, each slice published once it is written.
        const int64_t count = std::min(target - converted, kSliceFrames);
        resampler->processRange(source.data(), available, channels, converted, converted + count, slice.data());
        writeStereo(samples.get() + converted * kOutputChannels, slice.data(), count, channels);
        converted += count;
        publish(converted);
    }
}

void CDecodedTrack::publish(int64_t count)
{
    {
        std::lock_guard<std::mutex> held(lock);
        // The release store pairs with the acquire in getFrameCount: a reader that sees the count
        // also sees the samples below it.
        ready.store(count, std::memory_order_release);
    }
    progress.notify_all();
}

// Returning does not promise that end was reached: past the track's end, or after a decoder error,
// the ended decode releases the waiter, so callers go by getFrameCount.
void CDecodedTrack::waitFor(int64_t end) const
{
    if (getFrameCount() >= end || isDecoded())
        return;
    std::unique_lock<std::mutex> held(lock);
    progress.wait(held, [&] { return getFrameCount() >= end || isDecoded(); });
}

void CDecodedTrack::mixMono(int64_t end, int count, float *mono) const
{
    const int64_t frames = getFrameCount();
    const int16_t *pcm = samples.get();
    for (int i = 0; i < count; ++i) {
        // For end 100 and count 1024 the first frame is -924, so 924 zeros come before frames 0 to
        // 99.
        const int64_t frame = end - count + i;
        mono[i] = frame >= 0 && frame < frames ? (pcm[2 * frame] + pcm[2 * frame + 1]) * (0.5f / kFullScale) : 0.0f;
    }
}
