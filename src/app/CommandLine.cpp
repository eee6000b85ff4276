/*
 * Turns the arguments into a CommandLine and builds the text of "--help", both from one table of
 * switches. parse looks up each argument in the table and lets the matching entry's function write
 * its fields, handing it the argument that follows. helpText walks the same table once per heading
 * and lays out the rows with helpRow, which formats the list of keys too. Malformed values raise
 * no error here: a bad size is stored as -1 and other numbers are whatever atoi makes of them.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHelpWidth = 79;        // characters per line of "--help"
// A term of up to 20 characters shares its line with the description; helpRow puts a longer one on
// a line of its own.
constexpr size_t kHelpTextColumn = 24;   // where the descriptions start

// The ms values of a comma-separated list; empty items are skipped, others go through atoi.
std::vector<int> parseTimes(const char *list)
{
    // For example "0,,1500" gives 0 and 1500, and an item that is no number, such as "abc", gives
    // 0. Order and duplicates are kept.
    std::vector<int> times;
    const char *item = list;
    while (*item) {
        const char *end = std::strchr(item, ',');
        if (!end)
            end = item + std::strlen(item);
        // The item is copied into a string of its own because the list has no terminator at the
        // comma.
        if (end > item)
            times.push_back(std::atoi(std::string(item, end).c_str()));
        // Steps over the comma, but stays on the terminator after the last item so that the loop
        // ends there.
        item = *end ? end + 1 : end;
    }
    return times;
}

// "WxH" with two positive decimal numbers and nothing else; -1 for both otherwise.
void parseSize(const char *text, int *width, int *height)
{
    int w = 0, h = 0, used = 0;
    // %9d stops at nine digits, so neither number can overflow an int. The suppressed x and %n are
    // not counted in the result, hence 2. used is read only after both numbers matched, and must
    // then stand at the end of the text: "1920x1080" leaves it at 9, while "1920x1080p" fails.
    const bool whole = std::sscanf(text, "%9d%*1[x]%9d%n", &w, &h, &used) == 2 && text[used] == '\0';
    // %d also takes leading blanks and a sign, so " 640x480" and "+640x480" pass the scan and are
    // turned away here.
    const bool digitsOnly = std::strspn(text, "0123456789x") == std::strlen(text);
    if (whole && digitsOnly && w > 0 && h > 0) {
        *width = w;
        *height = h;
    } else {
        *width = *height = -1;
    }
}

// Ties a switch to its heading in kHeadings; a group without a heading there would be missing from
// "--help", though its switches would still be parsed.
enum class Group { Live, Capture, Information };

// One switch: how it is written, the name of its value (nullptr: none), what "--help" says of it, and what it
// does to the options given the argument after it (nullptr at the end of the command line).
struct Switch
{
    // Compared as a whole, so "--fps=30" does not match "--fps" and ends up among the unknown
    // arguments.
    const char *name;
    // Besides being printed, a non-null value tells parse that the next argument belongs to this
    // switch and is not to be listed as unknown.
    const char *value;
    Group group;
    const char *help;
    // A plain function pointer, so the lambdas in the table cannot capture anything. Switches
    // without a value are handed the next argument as well and ignore it; those with one must cope
    // with nullptr.
    void (*apply)(CommandLine &options, const char *next);
};

// The one list of switches: the parser reads it and "--help" prints it.
const Switch kSwitches[] = {
    {"--no-fullscreen", nullptr, Group::Live,
     "a resizable window instead of fullscreen at the desktop's own resolution (the screen mode is never "
     "switched); 1024x768 unless --window gives another size",
     [](CommandLine &o, const char *) { o.fullscreen = false; }},
    {"--window", "WxH", Group::Live, "the window's size, for example --window 1920x1080 (whole numbers, 1 to 16384)",
     [](CommandLine &o, const char *v) { parseSize(v ? v : "", &o.windowWidth, &o.windowHeight); }},
    {"--render-size", "WxH|native|classic", Group::Live,
     "the size the picture is drawn at, W = 2H: native is the 2:1 band of the screen or window (of --size in a "
     "capture), classic 1024x512; default native on a graphics card, classic on a software renderer",
     [](CommandLine &o, const char *v) { o.renderSize = v ? v : "-"; }},
    {"--no-vsync", nullptr, Group::Live,
     "do not wait for the display's refresh at each buffer swap (for measuring frame rates)",
     [](CommandLine &o, const char *) { o.vsync = false; }},
    {"--loop", nullptr, Group::Live, "when the show ends, start it again from the beginning, until Escape",
     [](CommandLine &o, const char *) { o.loop = true; }},
    {"--time", "MS", Group::Live,
     "start the music MS milliseconds in (the pictures still start at 0; the first seek re-aligns them)",
     [](CommandLine &o, const char *v) { o.startTime = v ? std::atoi(v) : 0; }},
    {"--start", "MS", Group::Live,
     "start the whole show MS milliseconds in: pictures, music and beat as a run from 0 has them there; the "
     "show still ends 184 s after 0",
     [](CommandLine &o, const char *v) { o.startAt = v ? std::max(0, std::atoi(v)) : 0; }},
    {"--gentle", nullptr, Group::Live,
     "the gentle mode from the start, live and in captures: large-area flashes slowed and fast high-contrast "
     "patterns softened to stay within the broadcast limits (g switches it while the show runs)",
     [](CommandLine &o, const char *) { o.gentle = true; }},
    {"--no-warning", nullptr, Group::Live,
     "no photosensitivity warning before the show (for showings that give their own); captures never show it",
     [](CommandLine &o, const char *) { o.warning = false; }},
    {"--capture", "FILE", Group::Capture,
     "render the whole show offline into FILE, H.264 video with the soundtrack (needs ffmpeg)",
     [](CommandLine &o, const char *v) { o.captureFile = v ? v : o.captureFile; }},
    {"--capture-frames", "DIR", Group::Capture,
     "render stills instead: DIR/frame-MS.png at each moment of --at, else DIR/contact-sheet.png with a frame "
     "every 4 s",
     [](CommandLine &o, const char *v) { o.captureFramesDir = v ? v : o.captureFramesDir; }},
    {"--at", "MS[,MS...]", Group::Capture, "the moments of the stills, in ms of show time",
     [](CommandLine &o, const char *v) { o.atTimes = v ? parseTimes(v) : o.atTimes; }},
    {"--fps", "N", Group::Capture, "frames per second of show time in a capture (default 60)",
     [](CommandLine &o, const char *v) { o.fps = v ? std::atoi(v) : o.fps; }},
    {"--length", "MS", Group::Capture, "capture only the first MS ms of the show",
     [](CommandLine &o, const char *v) { o.lengthMs = v ? std::atoi(v) : o.lengthMs; }},
    {"--lead", "MS", Group::Capture,
     "reach each still by a seek to MS ms before it instead of drawing the show from 0 (quicker, not the "
     "history of a whole run)",
     [](CommandLine &o, const char *v) { o.leadMs = v ? std::atoi(v) : o.leadMs; }},
    {"--size", "WxH", Group::Capture,
     "a video of that size, the picture drawn at its 2:1 band with black bars (even numbers); stills and "
     "sheets take the band too",
     [](CommandLine &o, const char *v) { parseSize(v ? v : "", &o.videoWidth, &o.videoHeight); }},
    {"--supersample", "N", Group::Capture,
     "draw each captured frame at N times the render size (2 to 4) and average each N x N block down",
     [](CommandLine &o, const char *v) { o.supersample = v ? std::atoi(v) : 0; }},
    {"--help", nullptr, Group::Information, "print this list and exit",
     [](CommandLine &o, const char *) { o.help = true; }},
    {"--version", nullptr, Group::Information, "print the version and exit",
     [](CommandLine &o, const char *) { o.version = true; }},
};

// Text for "--help" only: changing an entry does not change what a key does.
struct Key
{
    const char *keys;
    const char *action;
};

// The keys of a live run, as CMainLoop, the window and the makers' tools (CLiveTools) handle them.
const Key kKeys[] = {
    {"Escape, window close", "quit"},
    {"Alt+Enter", "switch between fullscreen and the window while the show runs"},
    {"space", "pause / resume (timeline and music together; prints \"toggle\")"},
    {"x / z", "jump 5 s forward / back"},
    {"PageDown / PageUp", "to the start of the next script node / of the current one (within its first second: "
                          "the one before)"},
    {"Home", "to 0"},
    {". / ,", "while paused: one frame (1000/60 ms) forward / back"},
    {"[ / ] / \\", "loop range: start here / end here / clear"},
    {"t", "print the timeline time as the schedule writes it (seconds, three decimals)"},
    {"g", "the gentle mode on or off (prints \"gentle on\" or \"gentle off\")"},
    {"F1", "the makers' readout on or off"},
};

struct Heading
{
    Group group;
    const char *title;
};

// The order here is the order of the sections in "--help".
constexpr Heading kHeadings[] = {
    {Group::Live, "Switches:"},
    {Group::Capture, "Recording (offline instead of live; needs an X display, no visible window):"},
    {Group::Information, "Information:"},
};

// Printed as it stands, without passing through helpRow, so its line breaks are set by hand.
constexpr const char *kUsage =
    "Usage: zorv [SWITCH]...\n"
    "A self-running real-time audiovisual show: 184 seconds of music, five OpenGL\n"
    "scenes, 3D credits and glow, ending by itself.\n"
    "It contains flashing lights, bright full-screen flashes and a fast-moving\n"
    "high-contrast checkerboard; --gentle keeps them within the broadcast limits.\n"
    "Any other argument is ignored.\n";

constexpr const char *kDataNote =
    "The show reads its files from data/ in the working directory when there is one,\n"
    "else from the data installed with the program (share/zorv/data beside its bin\n"
    "folder); ZORV_DATA=DIR names another folder.\n";

// "  term   text" with text wrapped at kHelpWidth and its lines indented to kHelpTextColumn.
std::string helpRow(const std::string &term, const std::string &text)
{
    std::string row = "  " + term;
    size_t column = row.size();
    // The + 1 keeps at least two blanks between term and text. "--capture-frames DIR" has 20
    // characters and ends at column 22, so it stays beside its text; with 21 the description would
    // start on the next line.
    if (column + 1 >= kHelpTextColumn) {
        row += "\n";
        column = 0;
    }
    // Pads from the end of the term, or from 0 after the line break, so both cases start the text
    // in the same column.
    row += std::string(kHelpTextColumn - column, ' ');
    column = kHelpTextColumn;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        // The last word has no blank after it and runs to the end of the text.
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // The 1 is the blank before the word. At column 70 a word of 8 characters just fits in 79,
        // and one of 9 wraps. The first word is exempt, so even an overlong one does not leave an
        // empty line before it.
        if (!first && column + 1 + word.size() > kHelpWidth) {
            row += "\n" + std::string(kHelpTextColumn, ' ');
            column = kHelpTextColumn;
        } else if (!first) {
            row += " ";
            ++column;
        }
        row += word;
        column += word.size();
        first = false;
        // After the last word this lies one past the size, which ends the loop.
        start = end + 1;
    }
    return row + "\n";
}

const Switch *findSwitch(const char *argument)
{
    // The entry returned lives in the static table, so the pointer stays valid for the whole run.
    for (const Switch &entry : kSwitches)
        if (std::strcmp(argument, entry.name) == 0)
            return &entry;
    return nullptr;
}

}  // namespace

CommandLine CommandLine::parse(int argc, const char *const argv[])
{
    // Starts from the defaults in the header. Switches apply from left to right, so a repeated one
    // replaces what the earlier one set: "--at 100 --at 200" leaves only 200.
    CommandLine options;
    bool isValue = false;  // the argument is the value of the switch before it
    for (int i = 0; i < argc; ++i) {
        const Switch *entry = findSwitch(argv[i]);
        // The value is passed on but not skipped: it is looked up in its own turn, so a value
        // spelled like a switch also acts as that switch.
        if (entry)
            entry->apply(options, i + 1 < argc ? argv[i + 1] : nullptr);
        else if (i > 0 && !isValue && std::strncmp(argv[i], "--", 2) == 0)
            options.unknown.push_back(argv[i]);
        // Set afresh for each argument, so only the one directly after a switch counts as its
        // value. In "--window 800x600 --foo" the size is passed over and --foo is listed as
        // unknown.
        isValue = entry && entry->value;
    }
    return options;
}

std::string CommandLine::helpText()
{
    std::string text = std::string(kUsage);
    // One pass over the whole table per heading, so switches of different groups may be mixed in
    // kSwitches and still print together, in table order within their group.
    for (const Heading &heading : kHeadings) {
        text += std::string("\n") + heading.title + "\n";
        for (const Switch &entry : kSwitches)
            if (entry.group == heading.group)
                text += helpRow(std::string(entry.name) + (entry.value ? std::string(" ") + entry.value : ""),
                                entry.help);
    }
    text += "\nKeys while the show runs:\n";
    for (const Key &key : kKeys)
        text += helpRow(key.keys, key.action);
    return text + "\n" + kDataNote;
}
