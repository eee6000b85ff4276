#pragma once

#include <string>

// Conversions between the script's decimal seconds and the timeline's integer milliseconds.
namespace ScriptTime {

// Parses a decimal number of seconds as sscanf("%lf") does, held as a float; false if none.
bool parseSeconds(const char *text, float *seconds);

// Start and duration in ms from startTime and stopTime in seconds, each truncated toward zero.
void toMilliseconds(float startSeconds, float stopSeconds, int *startMs, int *durationMs);

// startTime and stopTime texts that read back to exactly startMs and durationMs.
void formatTimes(int startMs, int durationMs, std::string *startText, std::string *stopText);

}  // namespace ScriptTime
