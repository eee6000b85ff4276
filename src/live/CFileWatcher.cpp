/*
 * Runs a thread that collects inotify events in gathering and hands the paths over in ready, where
 * takeChanges() picks them up. ready is shared under the lock, while pending lets the caller see
 * without it that something waits. Writing to the eventfd wakes the thread from a sleep that may
 * have no timeout, so that the destructor can join it.
 */
#include "live/CFileWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// A file counts as changed once written and closed, or renamed into the folder (an editor's atomic save).
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr int kQuietMs = 100;     // ms without events that end a burst
constexpr int kLongestMs = 300;   // ms after a burst's first event at which it is handed over anyway
constexpr size_t kEventBytes = 16 * 1024;

using Clock = std::chrono::steady_clock;

}  // namespace

CFileWatcher::CFileWatcher(const std::vector<std::string> &watched)
    : inotify(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)), wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      watching(false), pending(false)
{
    if (inotify < 0 || wake < 0) {
        std::fprintf(stderr, "zorv: cannot watch the data folder (%s); edits show after a restart\n",
                     std::strerror(errno));
        // watching stays false and no thread starts; the destructor still closes whichever
        // descriptor was opened.
        return;
    }
    for (const std::string &folder : watched) {
        const int watch = inotify_add_watch(inotify, folder.c_str(), kEvents | IN_ONLYDIR);
        if (watch < 0) {
            std::fprintf(stderr, "zorv: cannot watch \"%s\" (%s); edits there show after a restart\n", folder.c_str(),
                         std::strerror(errno));
            continue;
        }
        folders.emplace_back(watch, folder);
    }
    // folders is complete before the thread starts and does not change afterwards, so note() reads
    // it without a lock.
    watching = !folders.empty();
    if (watching)
        thread = std::thread(&CFileWatcher::run, this);
}

CFileWatcher::~CFileWatcher()
{
    if (thread.joinable()) {
        const uint64_t one = 1;
        // The eventfd keeps its count, so the thread sees this even if it has not reached poll()
        // yet. The join must come before the closes, as the thread uses both descriptors.
        if (write(wake, &one, sizeof one) < 0)
            std::perror("zorv: file watcher");
        thread.join();
    }
    if (inotify >= 0)
        close(inotify);
    if (wake >= 0)
        close(wake);
}

std::vector<std::string> CFileWatcher::takeChanges()
{
    std::lock_guard<std::mutex> held(lock);
    // Cleared under the lock that run() holds when setting it, so no handover can fall between
    // this and the swap and go unnoticed.
    pending.store(false, std::memory_order_release);
    std::vector<std::string> taken;
    taken.swap(ready);
    return taken;
}

void CFileWatcher::note(int watch, const char *name)
{
    // The search goes on after a match: inotify returns the same descriptor for one folder named
    // in two ways, and the file is then noted under both names.
    for (const auto &folder : folders) {
        if (folder.first != watch)
            continue;
        const std::string path = folder.second + "/" + name;
        if (std::find(gathering.begin(), gathering.end(), path) == gathering.end())
            gathering.push_back(path);
    }
}

void CFileWatcher::run()
{
    alignas(inotify_event) char buffer[kEventBytes];
    Clock::time_point burstStart;
    for (;;) {
        int timeout = -1;  // nothing gathered: sleep until the kernel reports
        if (!gathering.empty()) {
            const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - burstStart);
            // Waits for quiet, but not past the limit: 250 ms into a burst the timeout is min(100,
            // 50) = 50 ms. max() keeps a late result from going negative, which poll() would take
            // as no timeout.
            timeout = std::max(0, std::min(kQuietMs, kLongestMs - static_cast<int>(lasted.count())));
        }
        pollfd waits[2] = {{wake, POLLIN, 0}, {inotify, POLLIN, 0}};
        const int woken = poll(waits, 2, timeout);
        if (woken < 0 && errno == EINTR)
            continue;
        // A wake-up ends the thread at once and drops whatever is still gathered.
        if (woken < 0 || (waits[0].revents & POLLIN))
            return;
        if (waits[1].revents & POLLIN) {
            const bool began = gathering.empty();
            ssize_t got = 0;
            // Empties the queue; this ends only because the descriptor is non-blocking.
            while ((got = read(inotify, buffer, sizeof buffer)) > 0) {
                for (const char *at = buffer; at < buffer + got;) {
                    const inotify_event *event = reinterpret_cast<const inotify_event *>(at);
                    if ((event->mask & kEvents) && event->len > 0)
                        note(event->wd, event->name);
                    at += sizeof(inotify_event) + event->len;
                }
            }
            // Set by the first events alone, so later ones cannot push the 300 ms limit back.
            if (began && !gathering.empty())
                burstStart = Clock::now();
        }
        if (gathering.empty())
            continue;
        const bool quiet = woken == 0;
        const bool lasting = Clock::now() - burstStart >= std::chrono::milliseconds(kLongestMs);
        if (!quiet && !lasting)
            continue;
        std::lock_guard<std::mutex> held(lock);
        // ready may still hold an earlier burst that was not taken, so a path already in it is not
        // added twice.
        for (const std::string &path : gathering)
            if (std::find(ready.begin(), ready.end(), path) == ready.end())
                ready.push_back(path);
        gathering.clear();
        pending.store(true, std::memory_order_release);
    }
}
