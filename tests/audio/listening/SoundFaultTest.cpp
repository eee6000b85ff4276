#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "HeardTrack.h"
#include "ListeningKit.h"
#include "audio/CAudioOutput.h"
#include "audio/CMusic.h"
#include "show/CShowClock.h"
#include "support/SinkMonitor.h"

// The sound server fails under a playing show: it is ended and started again, its sink suspended, the stream moved
// to another sink. The picture goes on, each fault writes its line, and the sound comes back in step.

namespace {

constexpr double kFrameMs = 25.0;       // drawing time of one frame of the show's loop
constexpr double kSettleMs = 1000.0;    // after the sound comes back, before the pictures are held to it
constexpr int kShowStartMs = 30000;     // where the music starts
const std::string kServerScript = std::string(ZORV_SOURCE_DIR) + "/tests/support/sound_server.sh";

struct Frame
{
    double swapMs;  // steady ms
    int timeline;   // ms the frame was drawn for
    bool following; // the timeline followed the heard sound
};

// The test server's folder, from PULSE_SERVER ("unix:DIR/native").
std::string serverDir()
{
    const std::string server = std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "";
    const size_t slash = server.rfind('/');
    return server.compare(0, 5, "unix:") == 0 && slash != std::string::npos ? server.substr(5, slash - 5) : "";
}

bool run(const std::string &command)
{
    return std::system(command.c_str()) == 0;
}

// What command writes on standard output, its last newline dropped.
std::string output(const std::string &command)
{
    std::string text;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A show's loop over the show's music, on the backend ZORV_SOUND names, for ms: the timeline from the heard sound,
// handed to the music each frame with the spectrum read, as the show does; fault runs on a thread of its own from
// faultAtMs on, as the world outside does.
std::vector<Frame> playShow(double ms, double faultAtMs, const std::function<void()> &fault)
{
    CMusic music;
    music.open(kShowMusic.c_str());
    std::vector<Frame> frames;
    CShowClock clock;
    int timeline = kShowStartMs;
    music.play(timeline);
    const double begin = SinkMonitor::nowMs();
    int previousTicks = 0;
    std::thread faulting;
    while (SinkMonitor::nowMs() - begin < ms) {
        const double now = SinkMonitor::nowMs();
        const int ticks = static_cast<int>(now - begin);  // whole ms, as SDL's ticks
        timeline += clock.advance(now, ticks - previousTicks, music.getClock());
        previousTicks = ticks;
        music.update(timeline);
        music.getBand(1);
        sleepMs(kFrameMs);
        const double swap = SinkMonitor::nowMs();
        clock.frameShown(swap, music.getClock());
        frames.push_back(Frame{swap, timeline, clock.isFollowing()});
        if (!faulting.joinable() && swap - begin > faultAtMs)
            faulting = std::thread(fault);
    }
    if (faulting.joinable())
        faulting.join();
    return frames;
}

// The longest time (ms) the picture stood on one timeline position among the frames from fromMs to toMs: between
// the swaps of the frame that moved to it and of the one that moved on.
double longestStand(const std::vector<Frame> &frames, double fromMs, double toMs)
{
    double longest = 0.0;
    double movedAt = 0.0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].timeline == frames[i - 1].timeline)
            continue;
        if (movedAt > 0.0 && frames[i].swapMs >= fromMs && movedAt <= toMs)
            longest = std::max(longest, frames[i].swapMs - movedAt);
        movedAt = frames[i].swapMs;
    }
    return longest;
}

// How long (ms) the picture stood in all from fromMs until the timeline stopped following the sound: the wall time
// that passed less the timeline time shown meanwhile.
double heldUntilWallTime(const std::vector<Frame> &frames, double fromMs)
{
    size_t before = 0;
    while (before + 1 < frames.size() && frames[before + 1].swapMs < fromMs)
        ++before;
    for (size_t i = before + 1; i < frames.size(); ++i)
        if (!frames[i].following)
            return (frames[i - 1].swapMs - frames[before].swapMs) - (frames[i - 1].timeline - frames[before].timeline);
    return -1.0;
}

// How far the pictures swapped from fromMs on led what the sink sounded then (ms); the frame that shows the other
// side of a jump is left out.
std::vector<double> leads(const std::vector<Frame> &frames, const SinkMonitor &monitor, double fromMs)
{
    const HeardTrack heard(showTrack(), monitor.chunks());
    std::vector<Report> pictures;
    for (const Frame &f : frames)
        if (f.swapMs >= fromMs && f.following)
            pictures.push_back(Report{f.swapMs, static_cast<double>(f.timeline)});
    std::vector<double> lead = errors(heard, pictures);
    lead.erase(std::remove_if(lead.begin(), lead.end(), [](double e) { return std::fabs(e) > 1000.0; }), lead.end());
    return lead;
}

// The middle time (ms) between two swaps.
double framePeriod(const std::vector<Frame> &frames)
{
    std::vector<double> periods;
    for (size_t i = 1; i < frames.size(); ++i)
        periods.push_back(frames[i].swapMs - frames[i - 1].swapMs);
    return percentile(periods, 0.5);
}

int countOf(const std::string &text, const std::string &line)
{
    int count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

// The first swap (steady ms) from fromMs on at which the timeline follows the sound again; 0 when none.
double followingAgain(const std::vector<Frame> &frames, double fromMs)
{
    for (const Frame &f : frames)
        if (f.swapMs >= fromMs && f.following)
            return f.swapMs;
    return 0.0;
}

// What the program writes on standard error in its scope. The saved stream is closed on exec, so a sound server the
// test starts meanwhile does not hold the test runner's pipe open.
class StderrLines
{
public:
    StderrLines() : file(std::tmpfile()), saved(fcntl(2, F_DUPFD_CLOEXEC, 3))
    {
        std::fflush(stderr);
        dup2(fileno(file), 2);
    }
    ~StderrLines() { text(); }

    // Everything written so far; standard error is the test's own again from here on.
    std::string text()
    {
        if (saved >= 0) {
            std::fflush(stderr);
            dup2(saved, 2);
            close(saved);
            saved = -1;
            std::rewind(file);
            char buffer[256];
            while (fgets(buffer, sizeof buffer, file))
                written += buffer;
            std::fclose(file);
        }
        return written;
    }

private:
    FILE *file;
    int saved;
    std::string written;
};

class SoundFault : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        ASSERT_GT(showTrack().getFrameCount(), 0) << kShowMusic;
        ASSERT_FALSE(serverDir().empty()) << "no test sound server at PULSE_SERVER";
    }

    // The name the lines give the backend.
    static std::string pathName() { return std::string(GetParam()) == "pulse" ? "pulse" : "ALSA"; }
};

}  // namespace

// The server is ended under the playing show and started again on the same socket: the picture goes on on wall
// time, and once the server answers the music goes on in step from the timeline's place.
TEST_P(SoundFault, AServerEndedAndStartedAgainIsLostThenBackInStep)
{
    Backend backend(GetParam());
    const std::string dir = serverDir();
    double endedAt = 0.0, startedAt = 0.0;
    std::unique_ptr<SinkMonitor> monitor;
    std::vector<Frame> frames;
    StderrLines stderrLines;
    frames = playShow(7500.0, 1000.0, [&] {
        endedAt = SinkMonitor::nowMs();
        run(kServerScript + " stop " + dir);
        sleepMs(1000.0);
        ASSERT_TRUE(run(kServerScript + " start " + dir));
        startedAt = SinkMonitor::nowMs();
        monitor.reset(new SinkMonitor());
    });
    const std::string lines = stderrLines.text();
    ASSERT_TRUE(monitor && monitor->isRecording()) << "the server did not start again";
    EXPECT_EQ(countOf(lines, "zorv: the sound was lost (" + pathName() + " failed)"), 1) << lines;
    EXPECT_EQ(countOf(lines, "zorv: the sound is back (" + pathName() + ")"), 1) << lines;
    EXPECT_EQ(countOf(lines, "zorv:"), 2) << lines;

    const double back = followingAgain(frames, endedAt + 100.0);
    ASSERT_GT(back, 0.0) << "the timeline never followed the sound again";
    const double lostStand = longestStand(frames, endedAt, back - 1.0);
    const double backStand = longestStand(frames, back - 1.0, back + kSettleMs);
    RecordProperty("stand_at_loss_ms", std::to_string(lostStand));
    RecordProperty("stand_at_return_ms", std::to_string(backStand));
    RecordProperty("back_after_start_ms", std::to_string(back - startedAt));
    // Moving every frame, a picture stands one period; one frame without a step, two.
    EXPECT_LT(lostStand, 2.5 * framePeriod(frames)) << "the picture stood more than a frame when the sound was lost";
    EXPECT_LT(backStand, 300.0) << "the picture stood when the sound came back";

    const std::vector<double> lead = leads(frames, *monitor, std::max(back, startedAt) + kSettleMs);
    ASSERT_GT(lead.size(), 20u) << "frames after the return that the recording covers";
    RecordProperty("lead_after_return_median_ms", std::to_string(percentile(lead, 0.5)));
    EXPECT_LT(std::fabs(percentile(lead, 0.5)), kPictureMs) << "median lead of " << lead.size() << " frames";
}

// The show starts while no server answers and one comes up a second later: the silent clock runs the picture, and
// once the server answers the music goes on in step from the timeline's place.
TEST_P(SoundFault, AServerThatComesUpAfterTheStartIsFoundAndInStep)
{
    Backend backend(GetParam());
    const std::string dir = serverDir();
    ASSERT_TRUE(run(kServerScript + " stop " + dir));
    double startedAt = 0.0;
    std::unique_ptr<SinkMonitor> monitor;
    std::vector<Frame> frames;
    StderrLines stderrLines;
    frames = playShow(6000.0, 1000.0, [&] {
        ASSERT_TRUE(run(kServerScript + " start " + dir));
        startedAt = SinkMonitor::nowMs();
        monitor.reset(new SinkMonitor());
    });
    const std::string lines = stderrLines.text();
    ASSERT_TRUE(monitor && monitor->isRecording()) << "the server did not start";
    EXPECT_EQ(countOf(lines, "zorv: no sound ("), 1) << lines;
    EXPECT_EQ(countOf(lines, "zorv: the sound answered (" + pathName() + ")"), 1) << lines;
    EXPECT_EQ(countOf(lines, "zorv:"), 2) << lines;

    const double found = followingAgain(frames, startedAt);
    ASSERT_GT(found, 0.0) << "the timeline never followed the sound";
    RecordProperty("following_after_start_ms", std::to_string(found - startedAt));
    // Within the reconnector's second and the stretch that must sound before it counts as heard.
    EXPECT_LT(found - startedAt, 2.0 * kSettleMs);
    EXPECT_LT(longestStand(frames, frames.front().swapMs, found + kSettleMs), 2.5 * framePeriod(frames))
        << "the picture stood before or when the sound was found";

    const std::vector<double> lead = leads(frames, *monitor, found + kSettleMs);
    ASSERT_GT(lead.size(), 20u) << "frames after the sound was found that the recording covers";
    RecordProperty("lead_after_found_median_ms", std::to_string(percentile(lead, 0.5)));
    EXPECT_LT(std::fabs(percentile(lead, 0.5)), kPictureMs) << "median lead of " << lead.size() << " frames";
}

// The sound stands for 2 s under the playing show, its sink suspended or its server hung (stopped by a signal):
// the picture stands at most a second, goes on on wall time, and the music seeks to the timeline once the sound
// plays again.
TEST_P(SoundFault, AStallHoldsThePictureASecondAndTheSoundResumesInStep)
{
    constexpr double kStallForMs = 2000.0;
    const std::string server = "\"$(cat '" + serverDir() + "/pid')\"";
    const struct
    {
        const char *cause;
        std::string stall;
        std::string resume;
    } causes[] = {{"sink suspended", "pactl suspend-sink zorvtest 1", "pactl suspend-sink zorvtest 0"},
                  {"server hung", "kill -STOP " + server, "kill -CONT " + server}};
    Backend backend(GetParam());
    SinkMonitor monitor;
    ASSERT_TRUE(monitor.isRecording());
    for (const auto &c : causes) {
        SCOPED_TRACE(c.cause);
        double resumedAt = 0.0, stalledAt = 0.0;
        std::vector<Frame> frames;
        StderrLines stderrLines;
        frames = playShow(6500.0, 1000.0, [&] {
            stalledAt = SinkMonitor::nowMs();
            run(c.stall);
            sleepMs(kStallForMs);
            run(c.resume);
            resumedAt = SinkMonitor::nowMs();
        });
        const std::string lines = stderrLines.text();
        EXPECT_EQ(countOf(lines, "zorv: the sound stalled (" + pathName() + " has sounded nothing for a second)"), 1)
            << lines;
        EXPECT_EQ(countOf(lines, "zorv: the sound plays again (" + pathName() + ")"), 1) << lines;
        EXPECT_EQ(countOf(lines, "zorv:"), 2) << lines;

        const std::string name = c.cause[1] == 'i' ? "suspended" : "hung";
        const double held = heldUntilWallTime(frames, stalledAt);
        RecordProperty(name + "_held_ms", std::to_string(held));
        ASSERT_GE(held, 0.0) << "the timeline never went on without the sound";
        EXPECT_LT(held, CAudioOutput::kStallMs + 2.5 * framePeriod(frames)) << "the picture stood through the stall";
        const double back = followingAgain(frames, resumedAt);
        ASSERT_GT(back, 0.0) << "the timeline never followed the sound again";
        RecordProperty(name + "_following_after_resume_ms", std::to_string(back - resumedAt));
        // A hung server catches up in a burst; for a second or so after it, pulse reported the stream up to 32 ms
        // ahead of the sound in some runs.
        const std::vector<double> lead = leads(frames, monitor, back + 1.5 * kSettleMs);
        ASSERT_GT(lead.size(), 20u);
        RecordProperty(name + "_lead_after_resume_median_ms", std::to_string(percentile(lead, 0.5)));
        EXPECT_LT(std::fabs(percentile(lead, 0.5)), kPictureMs) << "median lead of " << lead.size() << " frames";
    }
}

// The server moves the playing stream to another sink, as when a headset is plugged in: in step within a second,
// and nothing to say.
TEST(SoundFaultMove, AStreamMovedToAnotherSinkIsInStepWithinASecond)
{
    ASSERT_GT(showTrack().getFrameCount(), 0) << kShowMusic;
    Backend backend("pulse");
    const std::string module =
        output("pactl load-module module-null-sink sink_name=zorvmoved rate=44100 format=s16le channels=2");
    ASSERT_FALSE(module.empty()) << "no second sink";
    // Kept awake as the first sink is, so that its idle buffering is not what is measured.
    const std::string keepAwake = output("pacat --playback --latency-msec=20 --client-name=keep-moved "
                                         "--device=zorvmoved /dev/zero >/dev/null 2>&1 & echo $!");
    sleepMs(1000.0);
    std::vector<Frame> frames;
    double movedAt = 0.0;
    StderrLines stderrLines;
    {
        SinkMonitor moved("zorvmoved.monitor");
        ASSERT_TRUE(moved.isRecording());
        frames = playShow(3500.0, 1000.0, [&] {
            movedAt = SinkMonitor::nowMs();
            run("pactl move-sink-input \"$(pactl list sink-inputs | awk '/^Sink Input #/ { id = substr($3, 2) } "
                "/application.name = \"zorv\"$/ { print id }')\" zorvmoved");
        });
        const std::vector<double> lead = leads(frames, moved, movedAt + kSettleMs);
        EXPECT_GT(lead.size(), 40u) << "frames after the move that the new sink's recording covers";
        RecordProperty("lead_after_move_median_ms", std::to_string(percentile(lead, 0.5)));
        RecordProperty("lead_after_move_p10_p90_ms",
                       std::to_string(percentile(lead, 0.1)) + " " + std::to_string(percentile(lead, 0.9)));
        EXPECT_LT(std::fabs(percentile(lead, 0.5)), kPictureMs) << "median lead of " << lead.size() << " frames";
        EXPECT_LT(percentile(lead, 0.9), 12.0);
        EXPECT_GT(percentile(lead, 0.1), -12.0);
    }
    const std::string lines = stderrLines.text();
    run("kill " + keepAwake + "; pactl unload-module " + module);
    EXPECT_EQ(countOf(lines, "zorv:"), 0) << lines;
    RecordProperty("stand_at_move_ms", std::to_string(longestStand(frames, movedAt, movedAt + kSettleMs)));
}

INSTANTIATE_TEST_SUITE_P(Backends, SoundFault, testing::Values("pulse", "alsa"));
