#pragma once

class CDemo;
class CStartupWarmup;

// Constructs the show's five scenes in their fixed order and registers each under its script name.
// The order matters: the constructors share one rand() sequence. warmup, where given, runs once the first
// scene has made the render targets, while the later scenes' images are still decoding.
void registerShowScenes(CDemo *demo, CStartupWarmup *warmup = nullptr);
