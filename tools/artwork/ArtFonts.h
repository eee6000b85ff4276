#pragma once

class CLettering;

// The faces the artwork is lettered in.
struct ArtFonts
{
    const CLettering &segments;  // segment-display face: title, logo, the show's own letters
    const CLettering &code;      // monospaced code face: the text images and the contact sheet's labels
};
