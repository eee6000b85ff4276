#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Notices files that were written or renamed into a few folders, on a thread of its own that sleeps until
// the kernel reports a change (inotify): the caller's check costs one atomic read when nothing changed.
// A burst of events (an editor's write, rename and touch) is handed over once it has been quiet for a moment.
class CFileWatcher
{
public:
    // Watches each folder (not its subfolders); one line on stderr for a folder that cannot be watched.
    explicit CFileWatcher(const std::vector<std::string> &folders);
    // Stops and joins the thread.
    ~CFileWatcher();
    CFileWatcher(const CFileWatcher &) = delete;
    CFileWatcher &operator=(const CFileWatcher &) = delete;

    // True when at least one folder is watched.
    bool isWatching() const { return watching; }
    // True once changed files wait to be taken.
    bool hasChanges() const { return pending.load(std::memory_order_acquire); }
    // The files written, or renamed into place, since the last call, as "folder/name", each once, in the order
    // first reported.
    std::vector<std::string> takeChanges();

private:
    void run();
    // Adds "folder/name" of one event to the list being gathered, once.
    void note(int watch, const char *name);

    int inotify;                       // -1: none
    int wake;                          // eventfd that ends the thread
    bool watching;
    std::vector<std::pair<int, std::string>> folders;  // watch descriptor, folder
    std::vector<std::string> gathering;  // thread only: the burst under way
    std::mutex lock;                     // guards ready
    std::vector<std::string> ready;      // handed over, waiting for takeChanges
    std::atomic<bool> pending;
    std::thread thread;
};
