#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/CDataFolder.h"
#include "support/PngFixture.h"

namespace {

using Places = std::vector<CDataFolder::Place>;

// The places as "shown (why)" strings, with how each is opened after a bar.
std::vector<std::string> describe(const Places &places)
{
    std::vector<std::string> lines;
    for (const CDataFolder::Place &place : places)
        lines.push_back(place.shown + " (" + place.why + ") | " + place.folder);
    return lines;
}

// Puts the working directory's data/ back as the chosen folder for the tests after this one.
void chooseWorkingDirectoryData()
{
    ASSERT_TRUE(CDataFolder::choose({CDataFolder::Place{"data", "", ""}}));
}

}  // namespace

TEST(DataFolder, PlacesInTheOrderTheyAreTried)
{
    const std::string build = ZORV_BINARY_DIR;
    const std::string source = ZORV_SOURCE_DIR;
    const std::string besideBuild = (std::filesystem::path(build).parent_path() / "share/zorv/data").string();
    struct Case
    {
        const char *override;
        std::string workingDir, executable;
        std::vector<std::string> expected;
    } cases[] = {
        // An installed program: the working directory first, then share/zorv/data beside its bin folder.
        {nullptr, "/home/u", "/usr/bin/zorv",
         {"/home/u/data (the working directory) | data",
          "/usr/share/zorv/data (installed with the program) | /usr/share/zorv/data"}},
        {"", "/", "/opt/zorv-1.0/bin/zorv",
         {"/data (the working directory) | data",
          "/opt/zorv-1.0/share/zorv/data (installed with the program) | /opt/zorv-1.0/share/zorv/data"}},
        // Run from its build tree, at its top or deeper, a program also looks at the data/ of the sources it was
        // built from.
        {nullptr, "/home/u", build + "/zorv",
         {"/home/u/data (the working directory) | data",
          besideBuild + " (installed with the program) | " + besideBuild,
          source + "/data (this build's source tree) | " + source + "/data"}},
        {nullptr, "/home/u", build + "/tools/bench/bench",
         {"/home/u/data (the working directory) | data",
          build + "/tools/share/zorv/data (installed with the program) | " + build + "/tools/share/zorv/data",
          source + "/data (this build's source tree) | " + source + "/data"}},
        // ZORV_DATA is the only place looked at; a relative one is taken in the working directory.
        {"/srv/show", "/home/u", "/usr/bin/zorv", {"/srv/show (ZORV_DATA) | /srv/show"}},
        {"mine/data/", "/home/u", "/usr/bin/zorv", {"/home/u/mine/data (ZORV_DATA) | mine/data/"}},
        // No executable path (no /proc): the working directory alone.
        {nullptr, "/home/u", "", {"/home/u/data (the working directory) | data"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.executable + " in " + c.workingDir);
        const std::vector<std::string> got = describe(CDataFolder::places(c.override, c.workingDir, c.executable));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(DataFolder, ChoosesTheFirstFolderAndMapsDataNamesOntoIt)
{
    const std::string root = PngFixture::scratchPath("datafolder");
    const std::string first = root + "/first", second = root + "/second";
    mkdir(root.c_str(), 0755);
    mkdir(second.c_str(), 0755);
    PngFixture::writeBytes(first, {'x'});  // a file, not a folder: passed over

    EXPECT_FALSE(CDataFolder::choose({{root + "/none", "", ""}, {first, "", ""}}));
    EXPECT_EQ(CDataFolder::folder(), "data");  // a failed choice keeps the folder before
    EXPECT_EQ(CDataFolder::resolve("data/gfx/a.png"), "data/gfx/a.png");

    ASSERT_TRUE(CDataFolder::choose({{root + "/none", "", ""}, {first, "", ""}, {second, "", ""}, {root, "", ""}}));
    EXPECT_EQ(CDataFolder::folder(), second);
    const std::vector<std::pair<std::string, std::string>> names = {
        {"data/gfx/iceTex.png", second + "/gfx/iceTex.png"},
        {"data/script.xml", second + "/script.xml"},
        {"data", second},
        {"data/", second + "/"},
        // Only the leading folder named data is mapped.
        {"database.xml", "database.xml"},
        {"datax/gfx", "datax/gfx"},
        {"gfx/data/a.png", "gfx/data/a.png"},
        {"/tmp/data/a.png", "/tmp/data/a.png"},
        {"", ""},
    };
    for (const auto &[name, expected] : names)
        EXPECT_EQ(CDataFolder::resolve(name), expected) << name;
    chooseWorkingDirectoryData();
}
