#pragma once

struct CommandLine;

// Renders the show offline as the capture switches ask, in its own window (SDL video is up); the exit status.
int runCapture(const CommandLine &options);
