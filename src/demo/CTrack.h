#pragma once

#include <string>
#include <vector>

class CEffectNode;

// A named lane of the timeline; at most one of its nodes draws per frame.
class CTrack
{
public:
    explicit CTrack(const std::string &name);
    ~CTrack();

    // Appends node; the track owns it.
    void addNode(CEffectNode *node);
    // The first node, in insertion order, active at timeMs; nullptr if none.
    CEffectNode *activeNodeAt(int timeMs) const;
    std::string getName() const { return name; }
    const std::vector<CEffectNode *> &getNodes() const { return nodes; }

private:
    CTrack(const CTrack &) = delete;
    CTrack &operator=(const CTrack &) = delete;

    std::string name;
    std::vector<CEffectNode *> nodes;  // owned
};
