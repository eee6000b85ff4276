#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HeardSoundPlayer.h"
#include "HeardTrack.h"
#include "ListeningKit.h"
#include "support/SinkMonitor.h"
#include "audio/CDecodedTrack.h"
#include "audio/CMusic.h"
#include "show/CShowClock.h"

namespace {

class HeardSound : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        ASSERT_GT(showTrack().getFrameCount(), 0) << kShowMusic;
        ASSERT_TRUE(monitor.isRecording()) << "no sound server at PULSE_SERVER";
    }

    SinkMonitor monitor;
};

}  // namespace

// What the device is given reaches the sink bit for bit, from the very frame asked for, also ahead of the decoder.
TEST_P(HeardSound, TheSinkSoundsTheTrackSampleForSampleFromTheStart)
{
    constexpr int kStartMs = 160000;
    Backend backend(GetParam());
    {
        CMusic music;
        music.open(kShowMusic.c_str());
        EXPECT_STREQ(music.getSoundPath(), std::string(GetParam()) == "pulse" ? "pulse" : "ALSA");
        music.play(kStartMs);
        sleepMs(1200);
    }
    const HeardTrack heard(showTrack(), monitor.chunks());
    EXPECT_EQ(heard.foreignFrames(), 0) << "frames heard that are neither silence nor the track in order";
    EXPECT_GT(heard.matchedCount(), 44100 / SinkMonitor::kChunkFrames / 2) << "less than half a second heard";
    EXPECT_EQ(heard.firstRunFrame(), static_cast<int64_t>(kStartMs) * 44100 / 1000) << "the first frame heard";
}

// The position the program reports is what the sink sounds at that moment: while playing, after a seek, after a
// stop and a new start.
TEST_P(HeardSound, ThePositionReportedIsTheOneTheSinkSounds)
{
    Backend backend(GetParam());
    std::vector<Report> reports;
    {
        CMusic music;
        music.open(kShowMusic.c_str());
        music.play(30000);
        const double begin = SinkMonitor::nowMs();
        bool sought = false, stopped = false, restarted = false;
        while (SinkMonitor::nowMs() - begin < 3000) {
            const double at = SinkMonitor::nowMs();
            const CAudioOutput::Clock clock = music.getClock();
            if (clock.heard && clock.positionMs >= clock.startMs)
                reports.push_back(Report{(at + SinkMonitor::nowMs()) / 2, clock.positionMs});
            if (!sought && at - begin > 1000) {
                music.setTime(90000);
                sought = true;
            } else if (!stopped && at - begin > 1800) {
                music.stop();
                stopped = true;
            } else if (!restarted && at - begin > 2100) {
                music.play(120000);
                restarted = true;
            }
            sleepMs(7);
        }
    }
    const HeardTrack heard(showTrack(), monitor.chunks());
    const std::vector<double> error = errors(heard, reports);
    ASSERT_GT(error.size(), 150u) << "moments the recording covers";
    RecordProperty("median_error_ms", std::to_string(percentile(error, 0.5)));
    EXPECT_LT(std::fabs(percentile(error, 0.5)), kPositionMs) << "median of " << error.size();
    EXPECT_LT(percentile(error, 0.95), 8.0);
    EXPECT_GT(percentile(error, 0.05), -8.0);
}

// A sink that stops consuming (suspended here; an underrun or a stalled server alike) stops the position with it,
// and it goes on with the sound afterwards.
TEST_P(HeardSound, AStalledSinkHoldsThePosition)
{
    Backend backend(GetParam());
    std::vector<Report> reports;
    double before = 0.0, after = 0.0;
    {
        CMusic music;
        music.open(kShowMusic.c_str());
        music.play(40000);
        sleepMs(600);
        ASSERT_EQ(std::system("pactl suspend-sink zorvtest 1"), 0);
        sleepMs(100);
        before = music.getClock().positionMs;
        sleepMs(500);
        after = music.getClock().positionMs;
        ASSERT_EQ(std::system("pactl suspend-sink zorvtest 0"), 0);
        const double resumed = SinkMonitor::nowMs();
        while (SinkMonitor::nowMs() - resumed < 1200) {
            const double at = SinkMonitor::nowMs();
            const CAudioOutput::Clock clock = music.getClock();
            reports.push_back(Report{(at + SinkMonitor::nowMs()) / 2, clock.positionMs});
            sleepMs(7);
        }
    }
    RecordProperty("moved_while_suspended_ms", std::to_string(after - before));
    EXPECT_LT(after - before, 5.0) << "the position moved while nothing was heard";
    const HeardTrack heard(showTrack(), monitor.chunks());
    const std::vector<double> error = errors(heard, reports);
    ASSERT_GT(error.size(), 50u);
    EXPECT_LT(std::fabs(percentile(error, 0.5)), kPositionMs);
}

// An underrun: the playing process (a player of its own, HeardSoundPlayer) stops for 300 ms, as a starved one does,
// and the server runs dry. The silence is not added to the position for good: afterwards the position is again what
// the sink sounds.
TEST_P(HeardSound, AnUnderrunLeavesThePositionOnTheSound)
{
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    const std::string fd = std::to_string(reports[1]);
    const pid_t player = fork();
    ASSERT_GE(player, 0);
    if (player == 0) {
        close(reports[0]);
        // A fresh process: the sound library refuses to work in a child of a process that used it.
        execl("/proc/self/exe", "test_listening", HeardSoundPlayer::kSwitch, GetParam(), fd.c_str(),
              kShowMusic.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(reports[1]);
    // Stopped once its sound has been heard for half a second.
    HeardSoundPlayer::Report report{0.0, 0.0};
    while (report.positionMs < HeardSoundPlayer::kStartMs + 500.0 &&
           read(reports[0], &report, sizeof report) == sizeof report) {
    }
    kill(player, SIGSTOP);
    const double stopped = SinkMonitor::nowMs();
    sleepMs(300);
    kill(player, SIGCONT);
    std::vector<Report> after;
    while (read(reports[0], &report, sizeof report) == sizeof report)
        if (report.atMs > stopped + 500)
            after.push_back(Report{report.atMs, report.positionMs});
    close(reports[0]);
    int status = 0;
    waitpid(player, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the player failed";
    const HeardTrack heard(showTrack(), monitor.chunks());
    EXPECT_EQ(heard.foreignFrames(), 0);
    // The server did run dry: silence between the sound before the stop and after it.
    int firstSound = -1, lastSound = -1, silentBetween = 0;
    for (int i = 0; i < static_cast<int>(heard.points().size()); ++i) {
        if (heard.points()[i].frame >= 0) {
            firstSound = firstSound < 0 ? i : firstSound;
            lastSound = i;
        }
    }
    for (int i = firstSound; i >= 0 && i < lastSound; ++i)
        silentBetween += heard.points()[i].frame == HeardTrack::kSilence;
    const double gapMs = silentBetween * SinkMonitor::kChunkFrames / 44.1;
    RecordProperty("silence_heard_ms", std::to_string(gapMs));
    EXPECT_GT(gapMs, 150.0) << "no underrun was heard";
    const std::vector<double> error = errors(heard, after);
    ASSERT_GT(error.size(), 50u) << "moments after the underrun that the recording covers";
    RecordProperty("median_error_after_underrun_ms", std::to_string(percentile(error, 0.5)));
    EXPECT_LT(std::fabs(percentile(error, 0.5)), kPositionMs);
}

// A sink the server had suspended wakes while the show is built; the first sound comes promptly once the show
// starts, and the clock does not run ahead of it.
TEST_P(HeardSound, AfterASuspendedSinkWakesTheClockWaitsForTheFirstSound)
{
    Backend backend(GetParam());
    ASSERT_EQ(std::system("pactl suspend-sink zorvtest 1"), 0);
    double played = 0.0;
    std::vector<Report> reports;
    {
        CMusic music;
        music.open(kShowMusic.c_str());
        ASSERT_EQ(std::system("pactl suspend-sink zorvtest 0"), 0);  // what a desktop does when a stream connects
        sleepMs(300);  // the scenes are built meanwhile
        played = SinkMonitor::nowMs();
        music.play(20000);
        while (SinkMonitor::nowMs() - played < 800) {
            const double at = SinkMonitor::nowMs();
            reports.push_back(Report{at, music.getClock().positionMs});
            sleepMs(5);
        }
    }
    const HeardTrack heard(showTrack(), monitor.chunks());
    const double first = heard.firstSoundMs();
    ASSERT_GT(first, 0.0) << "nothing heard";
    RecordProperty("first_sound_after_play_ms", std::to_string(first - played));
    EXPECT_LT(first - played, 120.0) << "ms from play to the first sound";
    for (const Report &r : reports) {
        // The monitor's time stamps are good to a few ms: the clock may not run more than that before the sound.
        if (r.atMs < first - 5.0) {
            EXPECT_LE(r.positionMs, 20000.0 + 5.0) << "the clock ran at " << r.atMs - played << " ms after play";
        }
    }
}

// The timeline a show loop drives from the heard position, with its keys: at every swap the picture stands at the
// sound heard at that moment, through frames of changing cost, a seek, a pause and a resume.
TEST_P(HeardSound, EachPictureMeetsTheSoundHeardAtItsSwap)
{
    Backend backend(GetParam());
    struct Shown
    {
        double atMs;    // the swap
        int timeline;   // ms the frame was drawn for
    };
    std::vector<Shown> shown;
    {
        CMusic music;
        music.open(kShowMusic.c_str());
        CShowClock clock;
        int timeline = 30000;
        bool running = true;
        bool sought = false, paused = false, resumed = false;
        music.play(timeline);
        const double begin = SinkMonitor::nowMs();
        double previous = begin;
        for (int frame = 0; SinkMonitor::nowMs() - begin < 4000; ++frame) {
            const double now = SinkMonitor::nowMs();
            const int delta = clock.advance(now, static_cast<int>(now - previous), music.getClock());
            previous = now;
            if (running)
                timeline += delta;
            // Drawing: 25 ms frames, 60 ms ones in the second second, as a heavy scene on a software renderer.
            const double elapsed = now - begin;
            sleepMs(elapsed > 1000 && elapsed < 2000 ? 60.0 : 25.0);
            const double swap = SinkMonitor::nowMs();
            clock.frameShown(swap, music.getClock());
            if (running && clock.isFollowing())
                shown.push_back(Shown{swap, timeline});
            // The keys, handled after the swap as the show's loop does.
            if (!sought && elapsed > 800) {
                timeline += 5000;
                music.setTime(timeline);
                sought = true;
            } else if (!paused && elapsed > 2300) {
                music.stop();
                running = false;
                paused = true;
            } else if (!resumed && elapsed > 2800) {
                running = true;
                music.play(timeline);
                resumed = true;
            }
        }
    }
    const HeardTrack heard(showTrack(), monitor.chunks());
    std::vector<Report> pictures;
    for (const Shown &s : shown)
        pictures.push_back(Report{s.atMs, static_cast<double>(s.timeline)});
    std::vector<double> lead = errors(heard, pictures);
    // The frame after a jump shows the new place while the device still sounds what it had queued before it.
    const size_t all = lead.size();
    lead.erase(std::remove_if(lead.begin(), lead.end(), [](double e) { return std::fabs(e) > 1000.0; }), lead.end());
    EXPECT_LE(all - lead.size(), 2u) << "frames showing the other side of a jump";
    ASSERT_GT(lead.size(), 60u) << "frames whose swap the recording covers";
    RecordProperty("picture_lead_median_ms", std::to_string(percentile(lead, 0.5)));
    RecordProperty("picture_lead_p10_p90_ms",
                   std::to_string(percentile(lead, 0.1)) + " " + std::to_string(percentile(lead, 0.9)));
    EXPECT_LT(std::fabs(percentile(lead, 0.5)), kPictureMs) << "median lead of " << lead.size() << " frames";
    // Off by more only in the frame or two after the cost of a frame changes, which no prediction can know.
    EXPECT_LT(percentile(lead, 0.9), 12.0);
    EXPECT_GT(percentile(lead, 0.1), -12.0);
}

INSTANTIATE_TEST_SUITE_P(Backends, HeardSound, testing::Values("pulse", "alsa"));
