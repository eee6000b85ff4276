#include "demo/ScriptReader.h"

#include <tinyxml.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "demo/ScriptTime.h"

namespace {

constexpr size_t kUtf8Padding = 8;  // bytes, at least the longest UTF-8 sequence

// Deepest element nesting of text, counted on tags alone; comments, declarations and CDATA are skipped.
int nestingDepth(const std::string &text)
{
    int depth = 0, deepest = 0;
    size_t i = 0;
    const size_t n = text.size();
    auto skipPast = [&](const char *end) {
        const size_t found = text.find(end, i);
        i = found == std::string::npos ? n : found + std::strlen(end);
    };
    while (i < n) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) {
            skipPast(">");
        } else if (text.compare(i, 2, "</") == 0) {
            depth = depth > 0 ? depth - 1 : 0;
            skipPast(">");
        } else {
            // A start tag: find its end outside quoted attribute values.
            char quote = 0;
            char last = 0;
            for (++i; i < n; ++i) {
                const char c = text[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                if (!std::isspace(static_cast<unsigned char>(c)))
                    last = c;
            }
            ++i;
            if (last != '/' && ++depth > deepest)
                deepest = depth;
        }
    }
    return deepest;
}

// The parser's own newline handling for files: CR LF and lone CR become LF.
std::string normaliseNewlines(const char *text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < length && text[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// One problem line from a printf format.
__attribute__((format(printf, 1, 2))) std::string line(const char *format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

}  // namespace

namespace ScriptReader {

Script parse(const char *text, size_t length, const std::string &name)
{
    Script script;
    // Text past a NUL byte never reaches the parser, which reads a C string.
    const std::string xml = normaliseNewlines(text, strnlen(text, length));
    if (nestingDepth(xml) > kMaxDepth) {
        script.problems.push_back(line("script \"%s\" nests elements more than %d deep; the timeline stays empty",
                                       name.c_str(), kMaxDepth));
        script.faults.push_back(line("elements nested more than %d deep", kMaxDepth));
        return script;
    }

    // The parser steps over a UTF-8 sequence by its lead byte's length even when the text ends inside it,
    // which lands past the terminator; NULs after the text give it zeros to land on.
    const std::string padded = xml + std::string(kUtf8Padding, '\0');
    TiXmlDocument document;
    document.Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (document.Error()) {
        // The parser keeps the elements it completed before the fault; they are read as usual. Some
        // faults come without a position (row 0).
        const std::string where = document.ErrorRow() > 0 ? line(" at line %d", document.ErrorRow()) : "";
        script.problems.push_back(line("script \"%s\" is not well-formed XML%s (%s); only what comes before the "
                                       "fault is used", name.c_str(), where.c_str(), document.ErrorDesc()));
        script.faults.push_back(line("not well-formed XML%s (%s)", where.c_str(), document.ErrorDesc()));
    }
    TiXmlElement *demo = document.FirstChildElement("demo");
    TiXmlElement *first = demo ? demo->FirstChildElement("track") : nullptr;
    if (!first && !document.Error()) {
        script.problems.push_back(line("script \"%s\" has no <demo> element with a <track>; the timeline stays empty",
                                       name.c_str()));
        script.faults.push_back("no <demo> element with a <track>");
        return script;
    }

    long skipped = 0;
    // Every sibling after the first "track" is read as a track, whatever its tag.
    for (TiXmlElement *track = first; track; track = track->NextSiblingElement()) {
        const char *trackName = track->Attribute("name");
        if (!trackName) {
            ++skipped;
            continue;
        }
        script.tracks.push_back(trackName);
        for (TiXmlElement *node = track->FirstChildElement("effectnode"); node; node = node->NextSiblingElement()) {
            const char *sceneName = node->Attribute("name");
            float startSeconds = 0.0f, stopSeconds = 0.0f;
            if (!sceneName || !ScriptTime::parseSeconds(node->Attribute("startTime"), &startSeconds) ||
                !ScriptTime::parseSeconds(node->Attribute("stopTime"), &stopSeconds)) {
                ++skipped;
                continue;
            }
            int startMs = 0, durationMs = 0;
            ScriptTime::toMilliseconds(startSeconds, stopSeconds, &startMs, &durationMs);
            script.nodes.push_back({trackName, sceneName, startMs, durationMs});
        }
    }
    // In a broken file the fault explains the elements it cut short.
    if (skipped > 0 && !document.Error()) {
        script.problems.push_back(line("script \"%s\": %ld elements skipped (a name, or a number for startTime or "
                                       "stopTime, is missing)", name.c_str(), skipped));
        script.faults.push_back(line("%ld elements without a name, or without a number for startTime or stopTime",
                                     skipped));
    }
    return script;
}

Script readFile(const char *path)
{
    FILE *file = std::fopen(path, "rb");
    if (!file) {
        Script script;
        const int error = errno;
        script.problems.push_back(line("cannot read the script \"%s\" (%s); the timeline stays empty", path,
                                       std::strerror(error)));
        script.faults.push_back(line("cannot be read (%s)", std::strerror(error)));
        return script;
    }
    std::string bytes;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    std::fclose(file);
    return parse(bytes.data(), bytes.size(), path);
}

}  // namespace ScriptReader
