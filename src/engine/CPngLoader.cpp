#include "engine/CPngLoader.h"

#include <png.h>

#include <cstdio>
#include <new>

namespace {

constexpr int kSignatureBytes = 8;
// px per side: no OpenGL texture is larger, so a header declaring more fails before any allocation.
constexpr png_uint_32 kMaxSide = 16384;
// Ancillary chunks the decode never uses, as 4-letter names each ending in a NUL. libpng buffers some of them
// whole at the size their length field claims (up to 2 GB for a damaged one); skipped, they are only read past.
constexpr png_byte kUnusedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0"
                                     "sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int kChunkNameBytes = 5;

// Everything a decode owns, released together on success and on a libpng error.
struct DecodeState
{
    const char *path = nullptr;
    bool report = true;  // failures print a line on stderr
    FILE *file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep *rows = nullptr;
    TextureImage *image = nullptr;

    void release(bool keepImage)
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        delete[] rows;
        rows = nullptr;
        if (file)
            std::fclose(file);
        file = nullptr;
        if (!keepImage && image) {
            delete[] image->pixels;
            delete image;
            image = nullptr;
        }
    }
};

// libpng's fatal errors become one line naming the file, then unwind to the setjmp in load.
[[noreturn]] void reportDamage(png_structp png, png_const_charp reason)
{
    const DecodeState *state = static_cast<const DecodeState *>(png_get_error_ptr(png));
    // libpng calls a short read a "Read Error"; say what it means.
    if (state->file && std::feof(state->file))
        reason = "the file ends inside the image";
    if (state->report)
        std::fprintf(stderr, "error: \"%s\" is a damaged PNG image (%s)!\n", state->path, reason);
    png_longjmp(png, 1);
}

// Warnings are about chunks the decode can do without; the image still loads, so they stay quiet.
void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

TextureImage *CPngLoader::load(const char *path) const
{
    FILE *file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "error: couldn't open \"%s\"!\n", path);
        return nullptr;
    }
    return decode(file, path);
}

TextureImage *CPngLoader::loadQuietly(const char *path) const
{
    FILE *file = std::fopen(path, "rb");
    return file ? decode(file, path, false) : nullptr;
}

TextureImage *CPngLoader::loadMemory(const unsigned char *data, size_t size, const char *name) const
{
    // fmemopen refuses an empty buffer; empty bytes are no image, as an empty file is.
    if (size == 0) {
        std::fprintf(stderr, "error: \"%s\" is not a valid PNG image!\n", name);
        return nullptr;
    }
    // A stream over the bytes, so memory takes the very path a file does.
    FILE *file = fmemopen(const_cast<unsigned char *>(data), size, "rb");
    if (!file) {
        std::fprintf(stderr, "error: couldn't open \"%s\"!\n", name);
        return nullptr;
    }
    return decode(file, name);
}

TextureImage *CPngLoader::decode(FILE *file, const char *path, bool report) const
{
    DecodeState state;
    state.path = path;
    state.report = report;
    state.file = file;

    png_byte signature[kSignatureBytes];
    if (std::fread(signature, 1, kSignatureBytes, state.file) != kSignatureBytes ||
        png_sig_cmp(signature, 0, kSignatureBytes) != 0) {
        if (report)
            std::fprintf(stderr, "error: \"%s\" is not a valid PNG image!\n", path);
        state.release(false);
        return nullptr;
    }

    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, reportDamage,
                                       ignoreWarning);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    if (!state.png || !state.info) {
        state.release(false);
        return nullptr;
    }

    state.image = new TextureImage{0, 0, GL_RGB, 3, 0, nullptr};
    // State lives outside this frame's registers, so it is intact after the longjmp.
    DecodeState *volatile guarded = &state;
    if (setjmp(png_jmpbuf(state.png))) {
        guarded->release(false);
        return nullptr;
    }

    png_set_keep_unknown_chunks(state.png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks,
                                sizeof kUnusedChunks / kChunkNameBytes);
    png_init_io(state.png, state.file);
    png_set_sig_bytes(state.png, kSignatureBytes);
    png_read_info(state.png, state.info);

    int bitDepth = png_get_bit_depth(state.png, state.info);
    int colourType = png_get_color_type(state.png, state.info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(state.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(state.png);
    if (png_get_valid(state.png, state.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(state.png);
    if (bitDepth == 16)
        png_set_strip_16(state.png);
    else if (bitDepth < 8)
        png_set_packing(state.png);
    // Interlaced files are read whole through the row table, which needs libpng's pass handling.
    png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);

    png_uint_32 width = 0, height = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colourType,
                 nullptr, nullptr, nullptr);

    TextureImage *image = state.image;
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: image->format = GL_LUMINANCE; image->components = 1; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: image->format = GL_LUMINANCE_ALPHA; image->components = 2; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: image->format = GL_RGBA; image->components = 4; break;
    default: image->format = GL_RGB; image->components = 3; break;
    }
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);

    const size_t rowBytes = static_cast<size_t>(width) * image->components;
    if (width <= kMaxSide && height <= kMaxSide) {
        image->pixels = new (std::nothrow) unsigned char[rowBytes * height];
        state.rows = new (std::nothrow) png_bytep[height];
    }
    if (!image->pixels || !state.rows) {
        if (report)
            std::fprintf(stderr, "error: \"%s\" is too large to decode (%ux%u pixels)!\n", path,
                     static_cast<unsigned>(width), static_cast<unsigned>(height));
        state.release(false);
        return nullptr;
    }
    // The file's first row goes last, so row 0 of the buffer is the bottom row.
    for (png_uint_32 i = 0; i < height; ++i)
        state.rows[i] = image->pixels + (height - 1 - i) * rowBytes;

    png_read_image(state.png, state.rows);
    png_read_end(state.png, nullptr);
    state.release(true);
    return image;
}
