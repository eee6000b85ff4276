/*
 * Decodes listed images on worker threads and hands each over once. Workers and take compete for
 * an entry through its claimed flag; the winner runs decode, which publishes the result under the
 * lock and wakes the waiters. After finish, workers still run through the remaining entries but
 * mark them done without an image, so a later take returns at once.
 */
#include "engine/CImagePreloader.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

#include "engine/CPngLoader.h"

namespace {

constexpr const char *kPngSuffix = ".png";

void freeImage(TextureImage *image)
{
    if (image)
        delete[] image->pixels;
    delete image;
}

}  // namespace

CImagePreloader::CImagePreloader(std::vector<std::string> paths, int workerCount) : next(0), stopping(false)
{
    // Built at full size because an Entry holds an atomic and cannot be moved; workers rely on the
    // entries staying in place.
    entries = std::vector<Entry>(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        entries[i].path = std::move(paths[i]);
    // Asking for 0 workers gives 1, 8 workers for 3 paths gives 3, and an empty list starts none.
    const int count = std::min<int>(std::max(workerCount, 1), static_cast<int>(entries.size()));
    for (int i = 0; i < count; ++i)
        workers.emplace_back(&CImagePreloader::work, this);
}

CImagePreloader::~CImagePreloader()
{
    // Workers write to the entries, so they must be joined before the images are freed.
    finish();
    for (Entry &entry : entries)
        freeImage(entry.image);
}

void CImagePreloader::finish()
{
    stopping = true;
    for (std::thread &worker : workers)
        if (worker.joinable())
            worker.join();
}

std::vector<std::string> CImagePreloader::pngFiles(const char *folder)
{
    std::vector<std::string> paths;
    DIR *dir = opendir(folder);
    if (!dir)
        return paths;
    const size_t suffix = std::strlen(kPngSuffix);
    while (const dirent *item = readdir(dir)) {
        const size_t length = std::strlen(item->d_name);
        if (length > suffix && std::strcmp(item->d_name + length - suffix, kPngSuffix) == 0)
            paths.push_back(std::string(folder) + "/" + item->d_name);
    }
    closedir(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}

TextureImage *CImagePreloader::take(const char *path)
{
    for (Entry &entry : entries) {
        if (entry.path != path)
            continue;
        // exchange returns the old value, so exactly one thread sees false and decodes.
        if (!entry.claimed.exchange(true))
            decode(entry);
        std::unique_lock<std::mutex> held(lock);
        finished.wait(held, [&] { return entry.done; });
        TextureImage *image = entry.image;
        // Ownership passes to the caller; a second take finds nullptr.
        entry.image = nullptr;
        return image;
    }
    return nullptr;
}

void CImagePreloader::work()
{
    for (;;) {
        const size_t index = next++;
        if (index >= entries.size())
            return;
        if (!entries[index].claimed.exchange(true))
            decode(entries[index]);
    }
}

void CImagePreloader::decode(Entry &entry)
{
    // Once stopping, the entries left are marked done undecoded so no take waits on them.
    TextureImage *image = stopping ? nullptr : CPngLoader().loadQuietly(entry.path.c_str());
    if (image && !image->pixels) {
        freeImage(image);
        image = nullptr;
    }
    {
        // Setting done under the lock keeps a take from missing the wake-up between its check and
        // its sleep.
        std::lock_guard<std::mutex> held(lock);
        entry.image = image;
        entry.done = true;
    }
    finished.notify_all();
}
