#pragma once

// Where the show's files lie, relative to the folder the show reads its data from.
namespace ShowPaths {

constexpr const char *kDataFolder = "data";                  // every file the show reads lies here
constexpr const char *kImageFolder = "data/gfx";             // PNG images and the height map
constexpr const char *kScript = "data/script.xml";           // the schedule
constexpr const char *kMusic = "data/music/nylat.mp3";       // the soundtrack
constexpr const char *kFont = "data/digital.ttf";            // the 3D letters' font
constexpr const char *kReadoutFonts = "data/readout";        // the bitmap fonts of the makers' readout (F1)

}  // namespace ShowPaths
