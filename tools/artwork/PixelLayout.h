#pragma once

// How an image is stored on disk: the channels that the program's loader will upload.
enum class PixelLayout
{
    Grey,       // PNG colour type 0, 1 byte per pixel
    GreyAlpha,  // PNG colour type 4, 2 bytes per pixel
    Rgb,        // PNG colour type 2, 3 bytes per pixel
    Rgba,       // PNG colour type 6, 4 bytes per pixel
    GreyBmp,    // 8-bit BMP with a grey palette (red channel stored)
};
