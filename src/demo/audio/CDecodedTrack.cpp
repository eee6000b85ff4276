/*
 * Turns an MP3 file into 16-bit stereo samples held in memory. load has decode fetch the file as
 * floats through mpg123, passes them through CResampler when the rate differs from the output
 * rate, and only then spreads the channels and rounds to 16 bits, so precision is lost once, at
 * the end. mixMono reads the finished samples back as floats and gives zeros while no track is
 * loaded.
 */
#include "demo/audio/CDecodedTrack.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>

#include "demo/audio/CResampler.h"

namespace {

constexpr size_t kReadChunk = 1 << 16;  // bytes per mpg123_read
constexpr float kFullScale = 32768.0f;  // 16-bit sample value of 1.0

// 0.5 becomes 16384, and 1.0 scales to 32768, one more than int16_t holds, so the clamp makes it
// 32767. The clamp must come before the cast, because converting an out-of-range float to an
// integer is undefined.
int16_t toSample(float v)
{
    const float scaled = std::nearbyint(v * kFullScale);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Decodes the whole file as float frames of its own rate and channel count; false on any decoder error.
bool decode(const char *path, std::vector<float> *pcm, long *rate, int *channels)
{
    // The static runs mpg123_init once and remembers a failure, so later calls return false
    // without trying again.
    static const bool initialised = (mpg123_init() == MPG123_OK);
    if (!initialised)
        return false;
    mpg123_handle *handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return false;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Clears the accepted formats, then the loop allows float output alone at each rate the
    // library lists, so the file keeps its own rate and channel count.
    mpg123_format_none(handle);
    const long *rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    bool ok = mpg123_open(handle, path) == MPG123_OK;
    int encoding = 0;
    ok = ok && mpg123_getformat(handle, rate, channels, &encoding) == MPG123_OK;
    ok = ok && encoding == MPG123_ENC_FLOAT_32;
    if (ok) {
        // The length can be negative when unknown, so it only sizes the reservation; the read loop
        // decides how much there is.
        const off_t expected = mpg123_length(handle);
        if (expected > 0)
            pcm->reserve(static_cast<size_t>(expected) * static_cast<size_t>(*channels));
        std::vector<unsigned char> buffer(kReadChunk);
        for (;;) {
            size_t done = 0;
            const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
            const float *chunk = reinterpret_cast<const float *>(buffer.data());
            // Appended before the result is looked at, since a call can report the end and still
            // have delivered bytes. done counts bytes: 65536 of them are 16384 floats.
            pcm->insert(pcm->end(), chunk, chunk + done / sizeof(float));
            if (result == MPG123_DONE)
                break;
            if (result == MPG123_NEW_FORMAT) {
                long newRate = 0;
                int newChannels = 0;
                mpg123_getformat(handle, &newRate, &newChannels, &encoding);
                // A stream that changes its format midway is not one track we can convert.
                if (newRate != *rate || newChannels != *channels) {
                    ok = false;
                    break;
                }
            } else if (result != MPG123_OK) {
                ok = false;
                break;
            }
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    // A file that yields no samples counts as a failure, so load does not go on with zero frames.
    return ok && !pcm->empty();
}

}  // namespace

CDecodedTrack::CDecodedTrack() : sourceRate(0), sourceChannels(0) {}

bool CDecodedTrack::load(const char *path)
{
    // Emptied first, so that a failed load leaves no earlier track behind.
    samples.clear();
    sourceRate = 0;
    sourceChannels = 0;
    std::vector<float> pcm;
    long rate = 0;
    int channels = 0;
    if (!decode(path, &pcm, &rate, &channels) || channels < 1 || channels > 2)
        return false;

    const int64_t inFrames = static_cast<int64_t>(pcm.size()) / channels;
    std::vector<float> converted;
    const std::vector<float> *frames = &pcm;
    if (rate != kOutputRate) {
        // Runs on the source's own channels, so a mono file is resampled once and doubled
        // afterwards.
        const CResampler resampler(static_cast<int>(rate), kOutputRate);
        converted.resize(static_cast<size_t>(resampler.outputFrames(inFrames) * channels));
        resampler.process(pcm.data(), inFrames, channels, converted.data());
        frames = &converted;
    }
    const size_t outFrames = frames->size() / static_cast<size_t>(channels);
    samples.resize(outFrames * kOutputChannels);
    for (size_t i = 0; i < outFrames; ++i) {
        const float left = (*frames)[i * channels];
        // For mono, channels - 1 is 0 and both sides read the same sample; frame 3 of a stereo
        // track reads indices 6 and 7.
        const float right = (*frames)[i * channels + channels - 1];
        samples[2 * i] = toSample(left);
        samples[2 * i + 1] = toSample(right);
    }
    sourceRate = static_cast<int>(rate);
    sourceChannels = channels;
    return true;
}

void CDecodedTrack::mixMono(int64_t end, int count, float *mono) const
{
    const int64_t frames = getFrameCount();
    for (int i = 0; i < count; ++i) {
        // With end 100 and count 4 this runs over frames 96 to 99.
        const int64_t frame = end - count + i;
        // The two samples add as int, so the sum cannot overflow, and the factor averages and
        // scales at once: 16384 on both sides gives 0.5.
        mono[i] = frame >= 0 && frame < frames
                      ? (samples[2 * frame] + samples[2 * frame + 1]) * (0.5f / kFullScale)
                      : 0.0f;
    }
}
