/*
 * Encodes float PCM to a complete MP3 in memory and writes such bytes to disk. encode() configures
 * a LAME handle, feeds it block by block, flushes the rest and finally overwrites the first frame
 * with the finished info tag. A failure at any of these steps yields an empty vector, not a
 * partial stream.
 */
#include "CMp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kBlockFrames = 8192;            // frames handed to the encoder per call
constexpr int kQuality = 5;                   // LAME's 0 (best, slow) to 9 (fast)
constexpr float kVbrQuality = 2.0f;           // LAME's -V scale, 0 best
constexpr int kOutputSlack = 7200;            // bytes, LAME's documented worst case beyond 1.25 x samples

}  // namespace

CMp3Encoder::CMp3Encoder(int rate, int channels, int kbps) : rate(rate), channels(channels), kbps(kbps) {}

std::vector<unsigned char> CMp3Encoder::encode(const float *left, const float *right, int64_t frames) const
{
    std::vector<unsigned char> out;
    lame_global_flags *lame = lame_init();
    if (!lame)
        return out;
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame, kQuality);
    if (kbps > 0) {
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, kbps);
    } else {
        lame_set_VBR(lame, vbr_default);
        lame_set_VBR_quality(lame, kVbrQuality);
    }
    lame_set_bWriteVbrTag(lame, 1);
    // An ID3 tag at the front would move the placeholder frame away from offset 0, where the
    // finished tag is copied.
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return out;
    }

    // 8192 * 5 / 4 + 7200 = 17440 bytes, enough for the output of one full block.
    std::vector<unsigned char> chunk(kBlockFrames * 5 / 4 + kOutputSlack);
    bool ok = true;
    for (int64_t done = 0; ok && done < frames; done += kBlockFrames) {
        // The last block may be shorter: 10000 frames go in as 8192 and then 1808.
        const int n = static_cast<int>(std::min<int64_t>(kBlockFrames, frames - done));
        // Mono passes left twice, so right may be null.
        const int bytes = lame_encode_buffer_ieee_float(lame, left + done, (channels == 2 ? right : left) + done, n,
                                                        chunk.data(), static_cast<int>(chunk.size()));
        ok = bytes >= 0;
        if (ok)
            out.insert(out.end(), chunk.begin(), chunk.begin() + bytes);
    }
    const int tail = ok ? lame_encode_flush(lame, chunk.data(), static_cast<int>(chunk.size())) : -1;
    ok = tail >= 0;
    if (ok)
        out.insert(out.end(), chunk.begin(), chunk.begin() + tail);
    // The stream begins with a placeholder frame of the tag's size; the tag now replaces it.
    const size_t tagSize = ok ? lame_get_lametag_frame(lame, chunk.data(), chunk.size()) : 0;
    // A size above the chunk means the tag did not fit there, and one above the stream would make
    // the copy run past its end.
    ok = ok && tagSize > 0 && tagSize <= chunk.size() && tagSize <= out.size();
    if (ok)
        std::copy(chunk.begin(), chunk.begin() + static_cast<long>(tagSize), out.begin());
    lame_close(lame);
    if (!ok)
        out.clear();
    return out;
}

bool CMp3Encoder::save(const std::string &path, const std::vector<unsigned char> &bytes)
{
    const std::string temporary = path + ".tmp";
    FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered data, so a full disk may show only here.
    const bool closed = std::fclose(file) == 0;
    // The rename comes last, so a failed write leaves the previous content of path in place.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
