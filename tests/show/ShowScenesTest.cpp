/*
 * Registers the show's scenes on a demo and checks their order and the random particles of the
 * first two. The expected values come from replaying the same rand() sequence, so the test breaks
 * if a scene is moved or if a constructor draws more, fewer or differently ordered numbers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "demo/CDemo.h"
#include "scenes/CClouds.h"
#include "scenes/CLandscape.h"
#include "show/ShowScenes.h"
#include "support/GLContext.h"

// The five scenes are built in a fixed order and share one rand() sequence that nobody seeds: the
// landscape's particles take its first 4 x 512 numbers, the cloud's the next 3 x 1024.
TEST(ShowScenes, BuiltInOrderSharingTheUnseededRandSequence)
{
    REQUIRE_GL();
    CDemo demo;
    std::srand(1);  // the sequence of a program that never seeds
    registerShowScenes(&demo);

    std::vector<std::string> names;
    for (const CScene *scene : demo.getScenes())
        names.push_back(scene->getName());
    // Stops the test on a mismatch, because the casts below index the list by position.
    ASSERT_EQ(names, (std::vector<std::string>{"landscape", "partiklar", "glowcube", "twist", "schack"}));
    const auto *landscape = dynamic_cast<const CLandscape *>(demo.getScenes()[0]);
    const auto *clouds = dynamic_cast<const CClouds *>(demo.getScenes()[1]);
    ASSERT_NE(landscape, nullptr);
    ASSERT_NE(clouds, nullptr);

    std::srand(1);
    for (int i = 0; i < CLandscape::kParticleCount; ++i) {
        // The declarators are initialised left to right, so x, y and z take their numbers in that
        // order.
        const float x = std::rand() % 512, y = std::rand() % 256, z = std::rand() % 512;
        const float speed = (std::rand() % 50) / 30.0f + 1.0f;
        // Skips only the comparison, after all four numbers are drawn, so the replay stays in
        // step.
        if (i > 2 && i < CLandscape::kParticleCount - 1)
            continue;
        const CLandscape::Particle &p = landscape->getParticle(i);
        EXPECT_EQ(p.position.x, x) << "landscape particle " << i;
        EXPECT_EQ(p.position.y, y) << "landscape particle " << i;
        EXPECT_EQ(p.position.z, z) << "landscape particle " << i;
        EXPECT_FLOAT_EQ(p.speed, speed) << "landscape particle " << i;
    }
    // No new seed here: the clouds continue where the landscape's last particle stopped.
    for (int i = 0; i < kCloudParticles; ++i) {
        const float x = std::rand() % 1024 - 512, y = std::rand() % 1024 - 512, z = std::rand() % 1024 - 512;
        if (i > 2 && i < kCloudParticles - 1)
            continue;
        EXPECT_EQ(clouds->getParticle(i).x, x) << "cloud particle " << i;
        EXPECT_EQ(clouds->getParticle(i).y, y) << "cloud particle " << i;
        EXPECT_EQ(clouds->getParticle(i).z, z) << "cloud particle " << i;
    }
    // Deleted last, as landscape and clouds point into these same objects.
    for (CScene *scene : demo.getScenes())
        delete scene;
}
