#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/TextureImage.h"

// Decodes a list of PNG files on worker threads ahead of their first request, so that the start-up's image
// reads run side by side with the window's creation and the scenes' construction. Decoding is silent: a file
// that fails is left for the requester to read again, which reports it.
class CImagePreloader
{
public:
    // Starts decoding paths, in order, on up to workers threads.
    CImagePreloader(std::vector<std::string> paths, int workers);
    // Stops the workers after their current file; frees the images nobody took.
    ~CImagePreloader();
    // Stops the workers after their current file and waits for them; the images decoded stay to be taken, and any
    // other file is left for the requester to read.
    void finish();
    CImagePreloader(const CImagePreloader &) = delete;
    CImagePreloader &operator=(const CImagePreloader &) = delete;

    // The PNG files (".png") directly in folder as "folder/name", sorted by name; none when it cannot be read.
    static std::vector<std::string> pngFiles(const char *folder);

    // The decoded image of path (an exact match of a listed path); the caller owns it. A file no worker has started
    // on yet is decoded here and now, one a worker is decoding is waited for. nullptr when path is not listed, was
    // taken before, or did not decode.
    TextureImage *take(const char *path);

private:
    struct Entry
    {
        std::string path;
        std::atomic<bool> claimed{false};  // a worker or a take decodes it
        bool done = false;                 // decoded or failed
        TextureImage *image = nullptr;     // owned until taken
    };

    void work();
    // Decodes entry's file (nullptr when stopping or on failure) and marks it done.
    void decode(Entry &entry);

    std::vector<Entry> entries;        // fixed at construction
    std::atomic<size_t> next;          // index of the next entry a worker claims
    std::atomic<bool> stopping;
    std::mutex lock;                   // guards done and image of every entry
    std::condition_variable finished;  // an entry became done
    std::vector<std::thread> workers;
};
