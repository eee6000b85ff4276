#pragma once

// Reduces a supersampled picture by a whole factor: each output pixel is the mean of the factor x factor
// pixels it covers, rounded to the nearest level. The box is the pixel's own area, so every drawn pixel
// counts once and no edge rings or bleeds into a neighbour.
namespace BoxFilter {

// out := rgb (top-down RGB, width x height px) reduced by factor; width and height are multiples of factor.
void reduce(const unsigned char *rgb, int width, int height, int factor, unsigned char *out);

}  // namespace BoxFilter
