#pragma once

#include <cstdint>
#include <mutex>

class CDecodedTrack;

// What the sound device is fed, and which track frame each device frame carried. Device frames count every
// frame handed to the device since it opened; each start, seek or stop opens a segment at the next device frame
// to be written, so a device frame the backend reports as heard maps back to the track frame that sounded.
// All members may be called from any thread; render runs on the device's thread and allocates nothing.
class CTrackFeed
{
public:
    static constexpr int kSegments = 64;  // start, seek and stop marks kept; older device frames map to the oldest

    CTrackFeed();
    CTrackFeed(const CTrackFeed &) = delete;
    CTrackFeed &operator=(const CTrackFeed &) = delete;

    // Plays track from now on (nullptr: silence); positions are kept.
    void setTrack(const CDecodedTrack *track);
    // From the next device frame written on, plays from trackFrame (below 0 counts as 0).
    void start(int64_t trackFrame);
    // From the next device frame written on, silence, the position held where the frames written so far end.
    void stop();
    // From the next device frame written on, plays (or holds, when stopped) from trackFrame.
    void seek(int64_t trackFrame);
    // From the next device frame written on, zeros, while the segments go on as marked: nothing written while the
    // device is lost or stalled is heard once it sounds again.
    void mute();
    // From the next device frame written on, sounds again, from trackFrame as seek does.
    void resume(int64_t trackFrame);

    // Device thread: writes the next frames (16-bit stereo) of the current segment; silence when stopped or past
    // the decoded frames. Returns the device frame they start at.
    int64_t render(int16_t *out, int frames);
    // A device without a thread of its own (the silent clock): counts the device frames up to deviceFrame as
    // written, without their samples.
    void skipTo(int64_t deviceFrame);

    // The track frame that device frame deviceFrame carried (or carries, once written).
    int64_t trackFrameAt(int64_t deviceFrame) const;
    // The newest segment's track frame for deviceFrame, which lies before that segment's first frame while the
    // device is still sounding what was written before it: where the track stands on the newest segment's own
    // timeline. The held position while stopped.
    int64_t scheduledFrameAt(int64_t deviceFrame) const;
    // True when the newest segment plays.
    bool isPlaying() const;
    // Counts every start, seek and stop: a new value means the newest segment is a new one.
    unsigned getGeneration() const;
    // The newest segment's first track frame and first device frame.
    int64_t getSegmentTrackFrame() const;
    int64_t getSegmentDeviceFrame() const;
    // Device frames written so far.
    int64_t getWritten() const;
    // The count device frames before endDevice as they sounded, mixed to mono with full scale 1; zeros where
    // silence was written or nothing yet.
    void mixHeard(int64_t endDevice, int count, float *mono) const;

private:
    struct Segment
    {
        int64_t device;  // first device frame
        int64_t track;   // track frame at it
        bool playing;
    };

    // Opens a segment at the next device frame (lock held).
    void mark(int64_t trackFrame, bool playing);
    // The segment deviceFrame falls in (lock held).
    const Segment &segmentAt(int64_t deviceFrame) const;
    const Segment &newestSegment() const { return segments[(first + count - 1) % kSegments]; }

    mutable std::mutex lock;
    const CDecodedTrack *track;
    Segment segments[kSegments];  // ring, oldest at first
    int first;
    int count;
    int64_t written;      // device frames
    unsigned generation;
    bool muted;
};
