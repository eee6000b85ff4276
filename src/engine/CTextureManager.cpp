/*
 * Loads images into GL textures and caches them by the path the caller asked for. preload starts
 * decoding in the background and must come before the default constructor, which picks up the
 * shared preloader at that moment. load then takes a decoded image from it or reads the file
 * itself, and upload fills the texture. The file actually read may be a larger variant; each cache
 * entry remembers it so that reload reads the same one.
 */
#include "engine/CTextureManager.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/CDataFolder.h"
#include "engine/CImagePreloader.h"
#include "engine/CPngLoader.h"
#include "engine/ShowPaths.h"

namespace {

constexpr int kMaxPreloadThreads = 2;  // the machines we run on have few cores and the main thread is busy too

// Made by preload, lives until the process ends. Global because the engine singleton makes its cache inside
// CEngine::instance(), which takes no arguments, after the show has started the decoding.
CImagePreloader *sharedPreloader = nullptr;

}  // namespace

CTextureManager::CTextureManager() : CTextureManager(sharedPreloader) {}

CTextureManager::CTextureManager(CImagePreloader *preloader) : loader(new CPngLoader()), preloader(preloader) {}

void CTextureManager::preload(const char *folder, float magnification)
{
    // The first call decides the folder and magnification; later ones do nothing.
    if (sharedPreloader)
        return;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown, which becomes one thread; 8
    // cores give two.
    const int threads = std::min(std::max(cores, 1), kMaxPreloadThreads);
    std::vector<std::string> files = CImagePreloader::pngFiles(CDataFolder::resolve(folder).c_str());
    const std::string resolvedFolder = CDataFolder::resolve(folder) + "/";
    for (std::string &file : files) {
        if (file.compare(0, resolvedFolder.size(), resolvedFolder) != 0)
            continue;
        // Turns the resolved path back into the form callers pass to load, because chooseFile
        // works on that form. The magnification must equal the one load uses, or the two choose
        // different files and the decoded image is not the one asked for.
        const std::string name = std::string(folder) + "/" + file.substr(resolvedFolder.size());
        file = CDataFolder::resolve(chooseFile(name.c_str(), magnification));
    }
    sharedPreloader = new CImagePreloader(files, threads);
}

std::string CTextureManager::variantPath(const char *path, const char *variant)
{
    const std::string folder = std::string(ShowPaths::kImageFolder) + "/";
    const char *name = path + folder.size();
    // Only files directly in the image folder have variants: a.png there becomes hd2/a.png below
    // it. A path elsewhere, in a subfolder or without a file name gives an empty string.
    if (std::strncmp(path, folder.c_str(), folder.size()) != 0 || std::strchr(name, '/') || !*name)
        return "";
    return folder + variant + "/" + name;
}

std::vector<const char *> CTextureManager::variantsFor(float factor)
{
    // Candidates stand in order of preference, so a missing hd4 file falls back to hd2. A factor
    // exactly on a threshold does not pass it.
    if (factor > kHd4From)
        return {"hd4", "hd2"};
    if (factor > kHd2From)
        return {"hd2"};
    return {};
}

std::string CTextureManager::chooseFile(const char *path, float magnification)
{
    for (const char *variant : variantsFor(magnification)) {
        const std::string candidate = variantPath(path, variant);
        // The returned path is still unresolved; callers resolve it before opening it. Without a
        // readable variant the path itself comes back, unchecked.
        if (!candidate.empty() && access(CDataFolder::resolve(candidate).c_str(), R_OK) == 0)
            return candidate;
    }
    return path;
}

void CTextureManager::endPreload()
{
    // Without a preceding preload there is nothing to finish.
    if (sharedPreloader)
        sharedPreloader->finish();
}

GLuint CTextureManager::load(const char *path)
{
    // The key is the requested path, not the variant chosen for it. Failures are not entered, so a
    // path that gave 0 is tried again on the next call.
    for (const Entry &entry : entries)
        if (entry.path == path)
            return entry.texture;

    // A preloaded image comes decoded; anything else, or a file that failed there, is read here and reported.
    const std::string chosen = chooseFile(path, magnification);
    const std::string file = CDataFolder::resolve(chosen);
    TextureImage *image = preloader ? preloader->take(file.c_str()) : nullptr;
    if (!image)
        image = loader->load(file.c_str());
    if (!image)
        return 0;
    if (!image->pixels) {
        delete image;
        return 0;
    }

    glGenTextures(1, &image->texture);
    upload(image->texture, *image);

    // The name is copied out because the image that carries it is deleted next; from here the
    // cache entry keeps it.
    const GLuint texture = image->texture;
    delete[] image->pixels;
    delete image;
    entries.push_back(Entry{texture, path, chosen});
    return texture;
}

CTextureManager::Reload CTextureManager::reload(const char *path)
{
    const Entry *cached = nullptr;
    for (const Entry &entry : entries)
        if (entry.path == path)
            cached = &entry;
    if (!cached)
        return Reload::NotCached;
    // Reads the file directly, past the preloader, to get its present contents. Until this decode
    // succeeds the texture is untouched, so a failed reload keeps the old picture.
    TextureImage *image = loader->load(CDataFolder::resolve(cached->file).c_str());
    if (!image)
        return Reload::Failed;
    if (!image->pixels) {
        delete image;
        return Reload::Failed;
    }
    // Unlike load, which leaves its new texture bound, a reload preserves the caller's binding.
    // The texture name stays the same, so everyone holding it sees the new picture.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    upload(cached->texture, *image);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    delete[] image->pixels;
    delete image;
    return Reload::Reloaded;
}

void CTextureManager::upload(GLuint texture, const TextureImage &image)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are tightly packed, so widths whose rows are not a multiple of 4 bytes need alignment 1.
    GLint savedAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
    // An RGB row 5 pixels wide has 15 bytes; at alignment 4 GL would step 16 and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, image.components, image.width, image.height, 0, image.format, GL_UNSIGNED_BYTE,
                 image.pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
}

GLuint CTextureManager::createBlankTexture(int width, int height)
{
    // The cast comes first so that the product is computed in size_t; 1024x512 takes 2,097,152
    // bytes. Rows of 4-byte texels fit GL's default unpack alignment of 4, so it is not changed
    // here.
    std::vector<unsigned char> zeros(static_cast<size_t>(width) * height * 4, 0);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The texture is left bound and is not entered in the cache, so load and reload do not know
    // it.
    return texture;
}
