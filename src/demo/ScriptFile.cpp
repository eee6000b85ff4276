// CDemo's script reader and writer.
#include "demo/CDemo.h"

#include <tinyxml.h>

#include <cstdio>

#include "demo/CEffectNode.h"
#include "demo/CTrack.h"
#include "demo/ScriptReader.h"
#include "demo/ScriptTime.h"
#include "scene/CScene.h"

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

void CDemo::saveScript(const char *path) const
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement *demo = new TiXmlElement("demo");
    document.LinkEndChild(demo);
    for (const CTrack *track : tracks) {
        TiXmlElement *trackElement = new TiXmlElement("track");
        trackElement->SetAttribute("name", track->getName().c_str());
        demo->LinkEndChild(trackElement);
        for (const CEffectNode *node : track->getNodes()) {
            std::string startText, stopText;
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
