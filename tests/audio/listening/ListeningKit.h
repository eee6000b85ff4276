#pragma once

// What the tests that listen share: the show's music decoded once, the backend to use, and reported positions
// compared with what the sink sounded.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "HeardTrack.h"
#include "audio/CDecodedTrack.h"

inline const std::string kShowMusic = std::string(ZORV_SOURCE_DIR) + "/data/music/nylat.mp3";
constexpr double kFramesPerMs = 44.1;
// Medians allowed, ms: the monitor's time stamps are good to a few ms, ALSA's delay through the server's plug-in
// reads about 1.5 ms short, and the picture is handed out in whole ms.
constexpr double kPositionMs = 4.0;
constexpr double kPictureMs = 6.0;

inline void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(ms * 1000.0)));
}

// The whole soundtrack, decoded once for every test.
inline const CDecodedTrack &showTrack()
{
    static CDecodedTrack *track = [] {
        CDecodedTrack *decoded = new CDecodedTrack();
        decoded->load(kShowMusic.c_str());
        return decoded;
    }();
    return *track;
}

// Names the backend for the music made in its scope.
class Backend
{
public:
    explicit Backend(const char *name) { setenv("ZORV_SOUND", name, 1); }
    ~Backend() { unsetenv("ZORV_SOUND"); }
};

// A position the program reported and when.
struct Report
{
    double atMs;
    double positionMs;
};

// Differences (ms) between reported positions and what the sink sounded at the same moment; only moments the
// recording covers with the track.
inline std::vector<double> errors(const HeardTrack &heard, const std::vector<Report> &reports)
{
    std::vector<double> out;
    for (const Report &r : reports) {
        double frame = 0.0;
        if (heard.frameAt(r.atMs, &frame))
            out.push_back(r.positionMs - frame / kFramesPerMs);
    }
    return out;
}

inline double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[static_cast<size_t>(p * (values.size() - 1))];
}
