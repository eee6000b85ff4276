#pragma once

#include <string>

// Writes top-down 8-bit RGB pixels (width x height x 3 bytes) as a PNG, same pixels same bytes; false on failure.
bool writeRgbPng(const std::string &path, int width, int height, const unsigned char *rgb);
