#pragma once

#include <string>

// Writes top-down 8-bit RGB pixels (width x height x 3 bytes) as a PNG; false on any failure.
// The same pixels always give the same bytes.
bool writeRgbPng(const std::string &path, int width, int height, const unsigned char *rgb);
