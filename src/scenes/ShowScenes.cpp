#include "scenes/ShowScenes.h"

#include "demo/CDemo.h"

void registerShowScenes(CDemo *demo)
{
    // In this order: "landscape" CLandscape, "partiklar" CClouds, "glowcube" CTube, "twist" CTwist,
    // "schack" CFlyby; each built completely before the next.
    (void)demo;
}
