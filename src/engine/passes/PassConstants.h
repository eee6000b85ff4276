#pragma once

// The post passes' defining numbers, shared by the reference passes and their fast equivalents.
namespace PassConstants {

constexpr int kRadialLayers = 15;
constexpr float kRadialAlphaStart = 0.3f;         // alpha of the first, unzoomed layer
constexpr float kRadialAlphaStep = 0.013333334f;  // alpha lost per layer
constexpr float kRadialInsetStep = 0.009f;        // texture-coordinate inset gained per layer
constexpr float kGlowTapAlpha = 1.0f / 11.0f;     // weight of one blur tap
constexpr int kGlowTaps = 5;                      // stretched taps added after the first
constexpr float kGlowTapInset = 0.01f;            // texture-coordinate inset per tap
constexpr int kGlowRepeats = 10;                  // times the finished glow is added to the frame

}  // namespace PassConstants
