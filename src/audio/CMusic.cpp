#include "audio/CMusic.h"

#include <algorithm>
#include <cstdio>

#include "audio/CAudioOutput.h"
#include "audio/CDecodedTrack.h"

namespace {

// First bin of each band; band b covers [kBandEdges[b], kBandEdges[b + 1]). The last band is empty.
constexpr int kBandEdges[kBandCount] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 19, 22, 25, 31, 38, 48, 58, 68,
    78, 97, 116, 136, 156, 175, 195, 215, 235, 256, 274, 293, 313, 332, 352, 371, 391, 410, 430};
constexpr float kBandWeights[kBandCount] = {
    9, 10, 11, 12, 12, 13, 13, 17, 20, 22, 23, 26, 28, 32, 36, 44, 52, 56, 60, 65,
    70, 80, 90, 100, 110, 125, 140, 140, 140, 140, 150, 150, 150, 250, 150, 150, 150, 160, 160};
constexpr float kFullScaleLevel = 15.0f;  // weighted bin average that reads as level 1
// Frames decoded past a start or seek position before the sound starts there; the decoder outruns playback from then.
constexpr int64_t kDecodeLead = kOutputRate;

int64_t msToFrame(int ms)
{
    return static_cast<int64_t>(std::max(ms, 0)) * kOutputRate / 1000;
}

}  // namespace

CMusic::CMusic()
    : levels(), beatIndex(0), beatInterval(kBeatInterval), nextBeat(kBeatInterval), beatNow(false),
      timelineHeard(false), timelineFrame(0),
      track(new CDecodedTrack()), heard(), spectrum()
{
}

CMusic::~CMusic() = default;

CAudioOutput &CMusic::device()
{
    if (!output) {
        output.reset(new CAudioOutput());
        output->setTrack(track.get());
    }
    return *output;
}

void CMusic::open(const char *path)
{
    // The device first: a sink the server had suspended wakes while the track decodes and the scenes are built.
    if (!timelineHeard)
        device();
    std::unique_ptr<CDecodedTrack> loaded(new CDecodedTrack());
    if (!loaded->open(path))
        std::fprintf(stderr, "zorv: cannot play %s; the show runs without music\n", path);
    if (output)
        output->setTrack(loaded.get());
    track.swap(loaded);
}

void CMusic::play(int ms)
{
    if (timelineHeard)
        return;
    track->waitFor(msToFrame(ms) + kDecodeLead);
    device().start(msToFrame(ms));
}

void CMusic::setTime(int ms)
{
    if (timelineHeard)
        return;
    track->waitFor(msToFrame(ms) + kDecodeLead);
    device().seek(msToFrame(ms));
}

void CMusic::stop()
{
    if (!timelineHeard)
        device().stop();
}

int CMusic::getPosition()
{
    if (timelineHeard)
        return static_cast<int>(timelineFrame * 1000 / kOutputRate);
    return static_cast<int>(device().getHeardFrame() * 1000 / kOutputRate);
}

CAudioOutput::Clock CMusic::getClock()
{
    if (timelineHeard)
        return CAudioOutput::Clock{false, 0, 0.0, 0.0};
    return device().getClock();
}

const char *CMusic::getSoundPath() const
{
    return output ? output->getPathName() : "none";
}

double CMusic::getLatencyMs() const
{
    return output ? output->getLatencyMs() : 0.0;
}

void CMusic::followTimeline()
{
    timelineHeard = true;
}

void CMusic::update(int timelineMs)
{
    timelineFrame = msToFrame(timelineMs);
    track->joinEndedDecode();
    if (output)
        output->setTimelineFrame(timelineFrame);
    beatNow = false;
    if (timelineMs > nextBeat) {
        nextBeat += beatInterval;
        beatNow = true;
        beatIndex = (beatIndex + 1) % kBeatsPerBar;
    }
}

void CMusic::placeBeatClock(int lastFrameMs)
{
    // Such a run has signalled one beat for every interval boundary strictly before its last frame.
    const int passed = lastFrameMs > beatInterval ? (lastFrameMs - 1) / beatInterval : 0;
    nextBeat = (passed + 1) * beatInterval;
    beatIndex = passed % kBeatsPerBar;
    beatNow = false;
}

int CMusic::getBeat() const
{
    return beatNow ? beatIndex + 1 : 0;
}

float CMusic::getBand(int band)
{
    computeBands(getSpectrum(), levels);
    return levels[band];
}

const float *CMusic::getSpectrum()
{
    if (timelineHeard) {
        track->waitFor(timelineFrame);  // an offline render hears every frame, however far ahead of the decoder
        track->mixMono(timelineFrame, CSpectrum::kWindow, heard);
    } else {
        device().copyHeard(heard, CSpectrum::kWindow);  // frames not decoded yet are heard as silence
    }
    analyser.analyse(heard, spectrum);
    return spectrum;
}

void CMusic::computeBands(const float *bins, float out[kBandCount])
{
    for (int b = 0; b < kBandCount; ++b) {
        if (b + 1 >= kBandCount) {
            out[b] = 0.0f;
            continue;
        }
        const int first = kBandEdges[b];
        const int end = kBandEdges[b + 1];
        float sum = 0.0f;
        for (int j = first; j < end; ++j)
            sum = sum + kBandWeights[b] * bins[j];
        const float average = sum / static_cast<float>(end - first);
        out[b] = std::min(average, kFullScaleLevel) / kFullScaleLevel;
    }
}
