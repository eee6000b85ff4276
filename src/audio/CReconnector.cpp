/*
 * Hands slow sound work to one worker thread, so callers hold the mutex only to leave or collect
 * something. reconnect, lookFor and report store their request in the shared fields and notify;
 * run wakes and serves them in a fixed order: waiting lines, the stop flag, the backend to close,
 * then an attempt to open. A successful attempt parks the new backend until takeReconnected moves
 * it out.
 */
#include "audio/CReconnector.h"

#include <chrono>
#include <cstdio>

#include "audio/CSoundBackend.h"

namespace {

constexpr double kMsPerSecond = 1000.0;

}  // namespace

CReconnector::CReconnector(Opener opener, CTrackFeed *feed)
    : opener(opener), feed(feed), lines(), thread(&CReconnector::run, this)
{
}

// Waiting lines are still written before the thread ends, and join also waits out an opener call
// in progress. A backend not yet closed by then is destroyed with the members.
CReconnector::~CReconnector()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_one();
    thread.join();
}

void CReconnector::reconnect(std::unique_ptr<CSoundBackend> lost)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // Taken before the move empties lost. Only the pointer is kept, so the string must outlive
        // the backend.
        wanted = lost->name();
        dead = std::move(lost);
    }
    wake.notify_one();
}

void CReconnector::lookFor(const char *name)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        wanted = name;
    }
    wake.notify_one();
}

std::unique_ptr<CSoundBackend> CReconnector::takeReconnected()
{
    std::lock_guard<std::mutex> guard(lock);
    return std::move(reconnected);
}

void CReconnector::report(Event event, const char *path, double atMs)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (lineCount == kLines)
            return;
        lines[lineCount++] = Line{event, path, atMs};
    }
    wake.notify_one();
}

void CReconnector::write(const Line &line)
{
    // By Event: the backend's name, then (where the music goes on) the track's position in s.
    static const char *const kLines[] = {
        "zorv: the sound was lost (%s failed); the show goes on silent and tries to reconnect every second\n",
        "zorv: the sound is back (%s); the music goes on in step at %.3f s\n",
        "zorv: the sound stalled (%s has sounded nothing for a second); the show goes on without it\n",
        "zorv: the sound plays again (%s); the music goes on in step at %.3f s\n",
        "zorv: the sound answered (%s); the music goes on in step at %.3f s\n",
    };
    // Entries without a second placeholder ignore the surplus argument, which printf permits;
    // 12345 ms prints as 12.345.
    std::fprintf(stderr, kLines[static_cast<int>(line.event)], line.path, line.atMs / kMsPerSecond);
}

void CReconnector::run()
{
    std::unique_lock<std::mutex> guard(lock);
    std::chrono::steady_clock::time_point nextTry = std::chrono::steady_clock::now();
    for (;;) {
        // The lines first, also those reported just before the end.
        while (lineCount > 0) {
            // Copied out so that the lock is free during the output; lines reported meanwhile are
            // caught by the loop's next check.
            Line waiting[kLines];
            const int count = lineCount;
            for (int i = 0; i < count; ++i)
                waiting[i] = lines[i];
            lineCount = 0;
            guard.unlock();
            for (int i = 0; i < count; ++i)
                write(waiting[i]);
            guard.lock();
        }
        if (stopping)
            return;
        if (dead) {
            // Closed without the lock, since it may block, and before any attempt to open its
            // successor.
            std::unique_ptr<CSoundBackend> closing = std::move(dead);
            guard.unlock();
            closing.reset();
            guard.lock();
            continue;
        }
        if (!wanted || reconnected) {
            wake.wait(guard, [&] { return stopping || lineCount > 0 || dead || (wanted && !reconnected); });
            // Makes the first attempt after an idle spell due at once.
            nextTry = std::chrono::steady_clock::now();
            continue;
        }
        if (std::chrono::steady_clock::now() < nextTry) {
            wake.wait_until(guard, nextTry, [&] { return stopping || lineCount > 0 || dead; });
            continue;
        }
        const char *name = wanted;
        // Counted from the attempt's start: one that fails after 300 ms is followed by a 700 ms
        // pause, one that takes 2000 ms by none.
        nextTry = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetryMs);
        guard.unlock();
        std::unique_ptr<CSoundBackend> opened = opener(name, feed);
        guard.lock();
        // On failure wanted stays set, which is what brings the loop round to try again.
        if (opened) {
            reconnected = std::move(opened);
            wanted = nullptr;
        }
    }
}
