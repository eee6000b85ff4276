#pragma once

class CDemo;

// Constructs the show's five scenes in their fixed order and registers each under its script name.
// The order matters: the constructors share one rand() sequence.
void registerShowScenes(CDemo *demo);
