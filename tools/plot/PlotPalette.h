#pragma once

#include "CPlotImage.h"

// The colours every figure shares, so that the pages' plots read alike.
namespace PlotPalette {

constexpr CPlotImage::Colour kBackground = {16, 16, 20};
constexpr CPlotImage::Colour kFirstSeries = {255, 160, 40};   // orange: band 1, the reference path
constexpr CPlotImage::Colour kSecondSeries = {70, 200, 255};  // blue: band 6, the fast path

}  // namespace PlotPalette
