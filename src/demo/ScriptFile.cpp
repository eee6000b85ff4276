// CDemo's script reader and writer.
#include "demo/CDemo.h"

#include <tinyxml.h>

#include <cstdio>

#include "demo/CEffectNode.h"
#include "demo/CTrack.h"
#include "demo/ScriptReader.h"
#include "demo/ScriptTime.h"
#include "scene/CScene.h"

namespace {

constexpr double kMsPerSecond = 1000.0;

}  // namespace

// Loads leniently: problems are printed and whatever the reader could salvage is still used,
// whereas reloadScript turns down the whole script for one fault.
void CDemo::loadScript(const char *path)
{
    const Script script = ScriptReader::readFile(path);
    for (const std::string &track : script.tracks)
        addTrack(track);
    int unknown = 0;
    for (const ScriptNode &node : script.nodes) {
        bool registered = false;
        for (const CScene *scene : scenes)
            registered = registered || scene->getName() == node.scene;
        if (!registered)
            ++unknown;
        addEffectNode(node.scene, node.track, node.startMs, node.durationMs);
    }
    for (const std::string &problem : script.problems)
        std::fprintf(stderr, "zorv: %s\n", problem.c_str());
    if (unknown > 0)
        std::fprintf(stderr, "zorv: script \"%s\": %d effect nodes name no scene of the show and are left out\n",
                     path, unknown);
}

// Checks the whole script before touching the timeline, so a false return leaves the tracks as
// they were. Faults are gathered instead of stopping at the first, so one message lists them all.
bool CDemo::reloadScript(const char *path)
{
    const Script script = ScriptReader::readFile(path);
    std::vector<std::string> faults = script.faults;
    for (size_t i = 0; i < script.nodes.size(); ++i) {
        const ScriptNode &node = script.nodes[i];
        bool registered = false;
        for (const CScene *scene : scenes)
            registered = registered || scene->getName() == node.scene;
        char fault[256];
        if (!registered) {
            // Nodes count from 1 in document order, across all tracks. Cutting the name to 64
            // bytes keeps the message within the buffer.
            std::snprintf(fault, sizeof fault, "node %zu names \"%.64s\", no scene of the show", i + 1,
                          node.scene.c_str());
            faults.push_back(fault);
        }
        // A zero duration passes. A start of 5000 ms with a duration of -2000 ms is reported as
        // stopping at 3.000 s, before its start at 5.000 s.
        if (node.durationMs < 0) {
            std::snprintf(fault, sizeof fault, "node %zu (%.64s) stops at %.3f s, before its start at %.3f s", i + 1,
                          node.scene.c_str(), (node.startMs + node.durationMs) / kMsPerSecond,
                          node.startMs / kMsPerSecond);
            faults.push_back(fault);
        }
    }
    if (!faults.empty()) {
        std::string all;
        for (const std::string &fault : faults)
            all += (all.empty() ? "" : "; ") + fault;
        std::fprintf(stderr, "zorv: %s not reloaded: %s. The old schedule stays.\n", path, all.c_str());
        return false;
    }

    std::vector<CTrack *> old;
    // Leaves tracks empty for the new schedule, while old holds the previous pointers until they
    // are deleted below. Each track deletes its nodes, so no pointer to an old node may be used
    // after a reload.
    old.swap(tracks);
    for (const std::string &track : script.tracks)
        addTrack(track);
    for (const ScriptNode &node : script.nodes)
        addEffectNode(node.scene, node.track, node.startMs, node.durationMs);
    for (CTrack *track : old)
        delete track;
    std::printf("reloaded %s: %zu track%s, %zu node%s\n", path, script.tracks.size(),
                script.tracks.size() == 1 ? "" : "s", script.nodes.size(), script.nodes.size() == 1 ? "" : "s");
    // Stdout is usually block-buffered when it is not a terminal; flushing shows the line at once.
    std::fflush(stdout);
    return true;
}

void CDemo::saveScript(const char *path) const
{
    TiXmlDocument document;
    // LinkEndChild hands ownership to the parent, so the document frees the whole tree on return.
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement *demo = new TiXmlElement("demo");
    document.LinkEndChild(demo);
    for (const CTrack *track : tracks) {
        TiXmlElement *trackElement = new TiXmlElement("track");
        trackElement->SetAttribute("name", track->getName().c_str());
        demo->LinkEndChild(trackElement);
        for (const CEffectNode *node : track->getNodes()) {
            std::string startText, stopText;
            // Start 1500 and stop 4000 ms become "1.500000" and "4.000000", which read back as a
            // start of 1500 and a duration of 2500.
            ScriptTime::formatTimes(node->getStart(), node->getStop() - node->getStart(), &startText, &stopText);
            TiXmlElement *nodeElement = new TiXmlElement("effectnode");
            nodeElement->SetAttribute("name", node->getScene()->getName().c_str());
            nodeElement->SetAttribute("startTime", startText.c_str());
            nodeElement->SetAttribute("stopTime", stopText.c_str());
            trackElement->LinkEndChild(nodeElement);
        }
    }
    document.SaveFile(path);
}
