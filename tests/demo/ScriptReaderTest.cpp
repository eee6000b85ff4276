/*
 * Checks that the script parser turns XML text into timeline nodes in milliseconds, and that
 * damaged input costs one readable problem line instead of the whole script. Small helpers build
 * the text in memory, and most tests hand it to the parser as a buffer with its size; the last one
 * goes through the file system. The resulting Script is compared with literal nodes, tracks and
 * problems. A bad element is skipped and counted while its neighbours stay, and broken XML keeps
 * what was complete before the break.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "demo/ScriptReader.h"

namespace {

// A well-formed script of one track holding the given effect node elements.
std::string scriptWith(const std::string &nodes)
{
    return "<demo><track name=\"main\">" + nodes + "</track></demo>";
}

// Opens depth elements inside one another and closes them all again, so from depth 1 up the text
// is well-formed and a complaint about nesting can come from the depth alone.
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<demo>";
    for (int i = 0; i < depth; ++i)
        text += "</demo>";
    return text;
}

// The size goes along with the pointer, so zero bytes inside the text, as the random case may
// hold, do not end it early. The name is what the problem lines quote.
Script parse(const std::string &text)
{
    return ScriptReader::parse(text.data(), text.size(), "s.xml");
}

TEST(ScriptReader, BadScriptsYieldOneProblemLineAndWhatCanBeRead)
{
    std::string randomBytes(4096, '\0');
    // A fixed seed gives the same bytes on each run with the same C library, so a failure can be
    // repeated.
    std::srand(11);
    for (char &c : randomBytes)
        c = static_cast<char>(std::rand());
    const std::string good = "<effectnode name=\"twist\" startTime=\"1\" stopTime=\"2\"/>";
    struct Case
    {
        const char *what;
        std::string text;
        size_t nodes;
        std::string problem;  // the start of the one problem line; empty for none
    };
    // The good node is 53 characters and the text before it 25. The cut at 60 therefore falls
    // inside the node and leaves none, while the cut at 30 + 53 + 5 = 88 falls 10 characters into
    // the second node and leaves the first. At the allowed depth the complaint is about the track,
    // which shows that the depth check let the text through. In the times case one of five
    // elements survives.
    const Case cases[] = {
        {"clean", scriptWith(good), 1, ""},
        {"empty", "", 0, "script \"s.xml\" is not well-formed XML"},
        {"random bytes", randomBytes, 0, "script \"s.xml\" is not well-formed XML"},
        {"truncated inside a node", scriptWith(good).substr(0, 60), 0, "script \"s.xml\" is not well-formed XML"},
        {"truncated after a node", scriptWith(good + good).substr(0, 30 + good.size() + 5), 1,
         "script \"s.xml\" is not well-formed XML"},
        {"not a script", "<html><body/></html>", 0, "script \"s.xml\" has no <demo> element with a <track>"},
        {"non-UTF-8 names", scriptWith("<effectnode name=\"tw\xff\xfe\" startTime=\"1\" stopTime=\"2\"/>"), 1, ""},
        {"non-numeric, missing and infinite times",
         scriptWith(good + "<effectnode name=\"twist\" startTime=\"soon\" stopTime=\"2\"/>"
                           "<effectnode name=\"twist\" stopTime=\"2\"/>"
                           "<effectnode name=\"twist\" startTime=\"inf\" stopTime=\"2\"/>"
                           "<effectnode name=\"twist\" startTime=\"1e300\" stopTime=\"2\"/>"),
         1, "script \"s.xml\": 4 elements skipped"},
        {"nested as deep as allowed", nested(ScriptReader::kMaxDepth), 0,
         "script \"s.xml\" has no <demo> element with a <track>"},
        {"nested deeper than the parser's stack", nested(200000), 0,
         "script \"s.xml\" nests elements more than 64 deep"},
        {"deep nesting hidden in a comment is fine", "<!--" + nested(1000) + "-->" + scriptWith(good), 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Script script = parse(c.text);
        EXPECT_EQ(script.nodes.size(), c.nodes);
        if (c.problem.empty()) {
            // The streamed part runs on failure, when the list has an entry, so front() is not
            // called on an empty list.
            EXPECT_TRUE(script.problems.empty()) << script.problems.front();
        } else {
            // Leaves the test when the count is wrong, because the lines below index the first
            // entry.
            ASSERT_EQ(script.problems.size(), 1u);
            // Searching backwards from position 0 can match at the start alone, so this is a
            // prefix test that leaves the rest of the line free.
            EXPECT_EQ(script.problems[0].rfind(c.problem, 0), 0u) << script.problems[0];
            EXPECT_EQ(script.problems[0].find('\n'), std::string::npos);
        }
    }
}

TEST(ScriptReader, ExtremeButNumericTimesStayInsideTheTimelinesRange)
{
    // Negative times and a stop before the start are kept, not clamped: b lasts -1000000 - 1000000
    // s, or -2000000000 ms, which still fits an int. For c, reading skips the blanks and stops at
    // the letter.
    const Script script = parse(scriptWith(
        "<effectnode name=\"a\" startTime=\"-5\" stopTime=\"-1\"/>"
        "<effectnode name=\"b\" startTime=\"1000000\" stopTime=\"-1000000\"/>"
        "<effectnode name=\"c\" startTime=\"  12.5s\" stopTime=\"1e3\"/>"));
    EXPECT_TRUE(script.problems.empty());
    ASSERT_EQ(script.nodes.size(), 3u);
    EXPECT_EQ(script.nodes[0].startMs, -5000);
    EXPECT_EQ(script.nodes[0].durationMs, 4000);
    EXPECT_EQ(script.nodes[1].startMs, 1000000000);
    EXPECT_EQ(script.nodes[1].durationMs, -2000000000);
    EXPECT_EQ(script.nodes[2].startMs, 12500);
    EXPECT_EQ(script.nodes[2].durationMs, 987500);
}

// Times near half the int range of ms: the check must look at the float the text rounds to.
// -1073741.82 and 1073741.82 round to -+1073741.875, whose 1000-fold lies past INT_MAX / 2, and
// their difference would not fit an int; 1073741.80 rounds down to 1073741.75 and still fits.
TEST(ScriptReader, TimesThatRoundPastHalfTheIntRangeAreSkipped)
{
    const Script script = parse(scriptWith(
        "<effectnode name=\"a\" startTime=\"-1073741.82\" stopTime=\"1073741.82\"/>"
        "<effectnode name=\"b\" startTime=\"0\" stopTime=\"1073741.82\"/>"
        "<effectnode name=\"c\" startTime=\"-1073741.80\" stopTime=\"1073741.80\"/>"));
    // The start of b is fine, so a stop out of range must be enough to drop an element.
    ASSERT_EQ(script.nodes.size(), 1u);
    EXPECT_EQ(script.nodes[0].scene, "c");
    EXPECT_EQ(script.nodes[0].startMs, -1073741750);
    // Twice 1073741750, which is 147 below INT_MAX.
    EXPECT_EQ(script.nodes[0].durationMs, 2147483500);
    EXPECT_EQ(static_cast<long long>(script.nodes[0].startMs) + script.nodes[0].durationMs, 1073741750LL);
    ASSERT_EQ(script.problems.size(), 1u);
    EXPECT_EQ(script.problems[0].rfind("script \"s.xml\": 2 elements skipped", 0), 0u) << script.problems[0];
}

TEST(ScriptReader, ThousandsOfNodesAreAllReadInOrder)
{
    constexpr int kNodes = 5000;
    std::string nodes;
    // The line break after each element puts text between the nodes, which must not count as a
    // problem.
    for (int i = 0; i < kNodes; ++i)
        nodes += "<effectnode name=\"n" + std::to_string(i) + "\" startTime=\"" + std::to_string(i) +
                 "\" stopTime=\"" + std::to_string(i + 1) + "\"/>\r\n";
    const Script script = parse(scriptWith(nodes));
    EXPECT_TRUE(script.problems.empty());
    ASSERT_EQ(script.nodes.size(), static_cast<size_t>(kNodes));
    EXPECT_EQ(script.nodes[kNodes - 1].scene, "n4999");
    EXPECT_EQ(script.nodes[kNodes - 1].startMs, 4999000);
}

TEST(ScriptReader, UnreadableFileIsOneLineNamingIt)
{
    const Script missing = ScriptReader::readFile("data/no-such-script.xml");
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_EQ(missing.problems[0],
              "cannot read the script \"data/no-such-script.xml\" (No such file or directory); the timeline stays empty");
    const std::string path = std::string(ZORV_BINARY_DIR) + "/script-crlf.xml";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read. Binary mode keeps the line ends as written, and the lone bracket at
    // the end breaks the XML after the node is complete.
    std::ofstream(path, std::ios::binary) << "<demo>\r\n<track name=\"main\">\r\n"
                                             "<effectnode name=\"twist\" startTime=\"1\" stopTime=\"2\"/>\r\n<";
    const Script broken = ScriptReader::readFile(path.c_str());
    EXPECT_EQ(broken.tracks, std::vector<std::string>{"main"});
    EXPECT_EQ(broken.nodes.size(), 1u);
    ASSERT_EQ(broken.problems.size(), 1u);
    EXPECT_EQ(broken.problems[0].rfind("script \"" + path + "\" is not well-formed XML", 0), 0u)
        << broken.problems[0];
}

}  // namespace
