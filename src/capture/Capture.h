#pragma once

struct CommandLine;

// Renders the show offline as the capture switches ask (a video, still frames or the contact sheet)
// in its own window; SDL video must be up. Returns the process exit status.
int runCapture(const CommandLine &options);
