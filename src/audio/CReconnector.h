#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class CSoundBackend;
class CTrackFeed;

// The sound output's helper thread, so that the frame loop never waits on a device or a server: it closes a lost
// backend, opens a new one of the same kind at most once a second until one answers, and writes the line for each
// fault of the sound on stderr.
class CReconnector
{
public:
    // Opens the backend named ("pulse", "ALSA") on feed; nullptr when it does not open.
    using Opener = std::unique_ptr<CSoundBackend> (*)(const char *name, CTrackFeed *feed);
    enum class Event { Lost, Back, Stalled, Resumed, Found };  // in the order of their lines in write

    static constexpr int kRetryMs = 1000;  // between attempts to open a lost backend anew
    static constexpr int kLines = 8;       // lines waiting to be written at most; more are dropped

    CReconnector(Opener opener, CTrackFeed *feed);
    ~CReconnector();
    CReconnector(const CReconnector &) = delete;
    CReconnector &operator=(const CReconnector &) = delete;

    // Frame loop: dead has failed; it is closed on the thread, which then tries a new one by its name.
    void reconnect(std::unique_ptr<CSoundBackend> dead);
    // Frame loop: nothing opened at the start; the thread tries the backend named (as after a loss) until one opens.
    void lookFor(const char *name);
    // Frame loop: the backend opened since reconnect or lookFor, or nullptr while none has.
    std::unique_ptr<CSoundBackend> takeReconnected();
    // Frame loop: the thread writes event's line; path names the backend, atMs the track ms the music goes on at.
    void report(Event event, const char *path, double atMs);

private:
    struct Line
    {
        Event event;
        const char *path;
        double atMs;
    };

    void run();
    static void write(const Line &line);

    Opener opener;
    CTrackFeed *feed;
    std::mutex lock;                    // everything below
    std::condition_variable wake;
    bool stopping = false;
    std::unique_ptr<CSoundBackend> dead;
    const char *wanted = nullptr;       // the name to open anew; nullptr when nothing is lost
    std::unique_ptr<CSoundBackend> reconnected;
    Line lines[kLines];
    int lineCount = 0;
    std::thread thread;                 // last: starts once everything above is built
};
