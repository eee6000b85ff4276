/*
 * Turns a complete MP3 in memory into left and right float frames. The handle is set up for one
 * output format, given all bytes at once, then drained chunk by chunk until the library asks for
 * more input.
 */
#include "CMp3Decoder.h"

#include <mpg123.h>

#include "CStereoBuffer.h"

namespace {

constexpr size_t kOutChunk = 1 << 16;  // bytes of float samples per mpg123_decode call

}  // namespace

bool CMp3Decoder::decode(const std::vector<unsigned char> &mp3, CStereoBuffer &pcm)
{
    pcm.left.clear();
    pcm.right.clear();
    static const bool initialised = (mpg123_init() == MPG123_OK);
    mpg123_handle *handle = initialised ? mpg123_new(nullptr, nullptr) : nullptr;
    if (!handle)
        return false;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Drops the library's default formats, so 32-bit float stereo is the only output left and the
    // cast below holds.
    mpg123_format_none(handle);
    mpg123_format(handle, kSampleRate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    bool ok = mpg123_open_feed(handle) == MPG123_OK;
    std::vector<unsigned char> chunk(kOutChunk);
    const unsigned char *in = mp3.data();
    size_t inSize = mp3.size();
    while (ok) {
        size_t done = 0;
        // Only the first call passes input; later ones pass null and 0 to fetch what is still
        // buffered, so MPG123_NEED_MORE means the end.
        const int result = mpg123_decode(handle, in, inSize, chunk.data(), chunk.size(), &done);
        in = nullptr;
        inSize = 0;
        const float *samples = reinterpret_cast<const float *>(chunk.data());
        for (size_t i = 0; i + 1 < done / sizeof(float); i += 2) {
            pcm.left.push_back(samples[i]);
            pcm.right.push_back(samples[i + 1]);
        }
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            break;
        ok = result == MPG123_OK || result == MPG123_NEW_FORMAT;
    }
    mpg123_delete(handle);
    return ok && !pcm.left.empty();
}
