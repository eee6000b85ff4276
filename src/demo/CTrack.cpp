/*
 * Keeps a lane's nodes in insertion order, finds the first one active at a given time, and deletes
 * them with the track.
 */
#include "demo/CTrack.h"

#include "demo/CEffectNode.h"

CTrack::CTrack(const std::string &trackName) : name(trackName) {}

CTrack::~CTrack()
{
    for (CEffectNode *node : nodes)
        delete node;
}

void CTrack::addNode(CEffectNode *node)
{
    nodes.push_back(node);
}

CEffectNode *CTrack::activeNodeAt(int timeMs) const
{
    for (CEffectNode *node : nodes)
        if (node->isActiveAt(timeMs))
            return node;
    return nullptr;
}
