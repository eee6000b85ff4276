// CDemo's script reader and writer.
#include "demo/CDemo.h"

#include <tinyxml.h>

#include "demo/CEffectNode.h"
#include "demo/CTrack.h"
#include "demo/ScriptTime.h"
#include "scene/CScene.h"

void CDemo::loadScript(const char *path)
{
    TiXmlDocument document(path);
    document.LoadFile();
    TiXmlElement *demo = document.FirstChildElement("demo");
    if (!demo)
        return;
    // Every sibling after the first "track" is read as a track, whatever its tag.
    for (TiXmlElement *track = demo->FirstChildElement("track"); track; track = track->NextSiblingElement()) {
        const char *trackName = track->Attribute("name");
        if (!trackName)
            continue;
        addTrack(trackName);
        for (TiXmlElement *node = track->FirstChildElement("effectnode"); node; node = node->NextSiblingElement()) {
            const char *sceneName = node->Attribute("name");
            float startSeconds = 0.0f, stopSeconds = 0.0f;
            if (!sceneName || !ScriptTime::parseSeconds(node->Attribute("startTime"), &startSeconds) ||
                !ScriptTime::parseSeconds(node->Attribute("stopTime"), &stopSeconds))
                continue;
            int startMs = 0, durationMs = 0;
            ScriptTime::toMilliseconds(startSeconds, stopSeconds, &startMs, &durationMs);
            addEffectNode(sceneName, trackName, startMs, durationMs);
        }
    }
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
