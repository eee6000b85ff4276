#include "show/ShowScenes.h"

#include "demo/CDemo.h"
#include "engine/CStartupWarmup.h"
#include "scenes/CClouds.h"
#include "scenes/CFlyby.h"
#include "scenes/CLandscape.h"
#include "scenes/CTube.h"
#include "scenes/CTwist.h"

void registerShowScenes(CDemo *demo, CStartupWarmup *warmup)
{
    // In this order: "landscape" CLandscape, "partiklar" CClouds, "glowcube" CTube, "twist" CTwist,
    // "schack" CFlyby; each built completely before the next.
    CScene *landscape = new CLandscape();
    demo->addScene("landscape", landscape);
    if (warmup)
        warmup->run();

    CScene *clouds = new CClouds();
    demo->addScene("partiklar", clouds);

    CScene *tube = new CTube();
    demo->addScene("glowcube", tube);

    CScene *twist = new CTwist();
    demo->addScene("twist", twist);

    CScene *flyby = new CFlyby();
    demo->addScene("schack", flyby);
}
