#pragma once

#include <string>
#include <vector>

// One effect node as the script places it.
struct ScriptNode
{
    std::string track;  // name of the enclosing track element
    std::string scene;  // scene name as written; may name no registered scene
    int startMs;        // ms of timeline time
    int durationMs;     // ms, negative when stopTime lies before startTime
};

// The schedule a script file holds, and what was wrong with it.
struct Script
{
    std::vector<std::string> tracks;  // in document order
    std::vector<ScriptNode> nodes;    // in document order
    std::vector<std::string> problems; // one line each, no newline; empty for a clean script
    std::vector<std::string> faults;   // the same problems, each as what is wrong alone, without the file's name
};

// Reads the show's XML schedule without touching the timeline, so it runs without GL.
namespace ScriptReader {

// Deepest element nesting accepted; the parser recurses once per level, so deeper files could overflow the stack.
constexpr int kMaxDepth = 64;

// Schedule from XML text of length bytes; name labels the problem lines.
Script parse(const char *text, size_t length, const std::string &name);

// Schedule from the file at path; a file that cannot be read yields one problem and nothing else.
Script readFile(const char *path);

}  // namespace ScriptReader
