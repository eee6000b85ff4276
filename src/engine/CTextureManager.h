#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

class CImagePreloader;
class CPngLoader;
struct TextureImage;

// Cache of PNG files uploaded as textures, keyed by path; each file is decoded once.
class CTextureManager
{
public:
    // A cache that takes the images the process-wide preload decoded (see preload), else reads files itself.
    CTextureManager();
    // A cache that takes decoded images from preloader first (not owned; nullptr: none).
    explicit CTextureManager(CImagePreloader *preloader);

    // Starts decoding every PNG file in folder on worker threads, for the caches made from now on; called once
    // at start-up, before the engine (and its cache) exists. Requests still upload in their own order.
    // With a magnification, each image's variant that load will take is decoded in its place.
    static void preload(const char *folder, float magnification = 1.0f);  // "data/..." lies in the data folder
    // Ends the preload's workers once start-up has taken what it needs: no thread of it outlives start-up.
    static void endPreload();

    // Texture name of the PNG at path, loading it on first request; 0 on failure (not cached). A "data/..." path
    // is read from the chosen data folder (CDataFolder) and cached under the name given.
    GLuint load(const char *path);
    // What reload did.
    enum class Reload { NotCached, Reloaded, Failed };
    // Decodes path (the name load was given) again and uploads it into the texture it was loaded into, so every
    // user of that name draws the new image; the bound texture is kept. A file that does not decode leaves the
    // old texels (Failed, with the loader's line on stderr); a path never loaded is not read (NotCached).
    Reload reload(const char *path);

    // How much the render size magnifies the classic images (render height / 512); later loads take a sharper
    // variant where one is on disk: data/gfx/hd4/NAME.png above kHd4From, data/gfx/hd2/NAME.png above kHd2From
    // (each side x4, x2), else the classic data/gfx/NAME.png. Images loaded before keep theirs.
    void setMagnification(float factor) { magnification = factor; }
    static constexpr float kHd2From = 1.5f;  // magnification above which a x2 variant is wanted
    static constexpr float kHd4From = 3.0f;  // magnification above which a x4 variant is wanted
    // The variant's name of a "data/gfx/NAME.png" path for the variant folder ("hd2", "hd4"); empty for any
    // other path.
    static std::string variantPath(const char *path, const char *variant);
    // The variant folders a magnification wants, sharpest first (at most two).
    static std::vector<const char *> variantsFor(float factor);

    // A new all-zero RGBA texture of width x height px; not cached, stays bound.
    GLuint createBlankTexture(int width, int height);

private:
    struct Entry
    {
        GLuint texture;
        std::string path;  // own copy: the caller's string may not outlive the cache
        std::string file;  // the name it was read from: path, or the variant taken for it
    };

    // The name to read for path at that magnification: the sharpest variant wanted that exists, else path.
    static std::string chooseFile(const char *path, float magnification);

    // Uploads image's pixels into texture (bound afterwards), with linear filtering.
    static void upload(GLuint texture, const TextureImage &image);

    CPngLoader *loader;          // owned
    CImagePreloader *preloader;  // not owned, may be nullptr
    std::vector<Entry> entries;  // grows as needed, in load order
    float magnification = 1.0f;  // render height / the classic 512
};
