/*
 * Feeds raw RGB frames through one stdio stream, whether it is a pipe from ffmpeg, a file or
 * standard input. Opening sets the frame size, which fixes how many bytes each read takes, and
 * closing ends the stream by its kind.
 */
#include "CFrameSource.h"

#include <cstdlib>

namespace {

// path quoted for the shell.
std::string quoted(const std::string &path)
{
    // A single quote cannot be escaped inside single quotes, so each one closes, escapes and
    // reopens them: it's becomes 'it'\''s'.
    std::string q = "'";
    for (const char c : path)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

CFrameSource::~CFrameSource()
{
    close();
}

bool CFrameSource::openVideo(const std::string &path)
{
    const std::string probe = "ffprobe -v error -select_streams v:0 -show_entries stream=width,height,r_frame_rate "
                              "-of csv=p=0 " + quoted(path);
    std::FILE *info = popen(probe.c_str(), "r");
    int rateNumerator = 0, rateDenominator = 1;
    // A line such as "1920,1080,30000/1001" fills all four fields and gives about 29.97 frames a
    // second.
    const int got = info ? std::fscanf(info, "%d,%d,%d/%d", &width, &height, &rateNumerator, &rateDenominator) : 0;
    if (info)
        pclose(info);
    if (got != 4 || width <= 0 || height <= 0 || rateNumerator <= 0 || rateDenominator <= 0) {
        error = "\"" + path + "\" is no video ffprobe can read";
        return false;
    }
    fps = static_cast<double>(rateNumerator) / rateDenominator;
    const std::string decode = "ffmpeg -v error -nostdin -i " + quoted(path) + " -map 0:v:0 -f rawvideo -pix_fmt rgb24 -";
    stream = popen(decode.c_str(), "r");
    piped = true;
    if (!stream) {
        error = "cannot start ffmpeg";
        return false;
    }
    return true;
}

bool CFrameSource::openRaw(const std::string &path, int width, int height, double fps)
{
    this->width = width;
    this->height = height;
    this->fps = fps;
    stream = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!stream) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    return true;
}

bool CFrameSource::read(std::uint8_t *rgb)
{
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    // A frame cut short at the end of the stream counts as the end.
    return stream && std::fread(rgb, 1, bytes, stream) == bytes;
}

bool CFrameSource::close()
{
    if (!stream)
        return true;
    bool fine = true;
    // The exit status from pclose reveals a decoding failure, which read() cannot tell from a
    // normal end.
    if (piped)
        fine = pclose(stream) == 0;
    else if (stream != stdin)
        std::fclose(stream);
    stream = nullptr;
    if (!fine)
        error = "ffmpeg could not decode the whole video";
    return fine;
}
