#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CResampler;
struct mpg123_handle_struct;

constexpr int kOutputRate = 44100;   // Hz, the rate every track is converted to
constexpr int kOutputChannels = 2;   // interleaved left, right

// An MP3 file decoded into 16-bit stereo frames at the output rate, whole before use (load) or from the first
// frame on in a background thread (open). The buffer is sized up front and never moves; frames become readable in
// order, counted by an atomic, so readers on any thread see only finished frames.
class CDecodedTrack
{
public:
    CDecodedTrack();
    // Stops a background decode and waits for it.
    ~CDecodedTrack();
    CDecodedTrack(const CDecodedTrack &) = delete;
    CDecodedTrack &operator=(const CDecodedTrack &) = delete;

    // Decodes path whole, converting channels and rate; false (track empty) on any decoder error.
    bool load(const char *path);
    // Starts decoding path in a background thread; false (track empty) when it is no MP3 stream. A decoder error
    // further in ends the track there.
    bool open(const char *path);
    // Returns once frames before end are decoded or the decode has ended (at once for a loaded track).
    void waitFor(int64_t end) const;
    // True once the decode has ended: getFrameCount is the track's length.
    bool isDecoded() const { return ended.load(std::memory_order_acquire); }
    // Joins the background decode's thread once the decode has ended (else does nothing), so a track that lives
    // until the process ends leaves no finished thread behind.
    void joinEndedDecode();

    // Frames decoded so far; frames below it never change.
    int64_t getFrameCount() const { return ready.load(std::memory_order_acquire); }
    // getFrameCount() x 2 interleaved samples; encoder delay and padding removed.
    const int16_t *getSamples() const { return samples.get(); }
    // count frames ending before frame end, mixed to mono with full scale 1; zeros outside the decoded frames.
    void mixMono(int64_t end, int count, float *mono) const;
    int getSourceRate() const { return sourceRate; }          // Hz
    int getSourceChannels() const { return sourceChannels; }

private:
    // Opens path and sizes every buffer; false leaves the track empty.
    bool prepare(const char *path);
    // Decodes to the end of the stream (or a stop); false on a decoder error. Frees the decoder.
    bool decodeAll();
    // Converts source frames [converted, available) as far as they are final and publishes them; last: no more come.
    void convert(int64_t available, bool last);
    // Makes frames below count readable and wakes the waiters.
    void publish(int64_t count);
    void clear();

    std::unique_ptr<int16_t[]> samples;    // capacity x 2, written in order by the decoder
    int64_t capacity;                      // frames
    std::atomic<int64_t> ready;            // frames written and readable
    std::atomic<bool> ended;               // the decoder is done
    std::atomic<bool> stopping;            // asks the background decode to end early
    mutable std::mutex lock;               // pairs with progress; ready changes under it
    mutable std::condition_variable progress;
    std::thread decoder;

    mpg123_handle_struct *handle;          // open between prepare and the end of decodeAll
    std::unique_ptr<CResampler> resampler; // when the source rate differs from the output rate
    std::vector<unsigned char> readBuffer; // one mpg123_read
    std::vector<float> source;             // whole source as float frames when resampling, else one read's worth
    int64_t sourceCapacity;                // frames source holds (resampling)
    int64_t sourceFrames;                  // source frames decoded
    int64_t converted;                     // output frames written
    std::vector<float> slice;              // resampled float frames between source and samples
    int sourceRate;
    int sourceChannels;
};
