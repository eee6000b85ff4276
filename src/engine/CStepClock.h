#pragma once

// Where a frame's time goes, step by step. While on, every mark waits for the GL to finish its queue and
// books the wall time since the previous mark to the step that just ended, so steps that would overlap are
// measured one after the other. Off, a mark costs one test. Fixed tables: nothing is allocated.
class CStepClock
{
public:
    static constexpr int kMaxSteps = 32;

    void setOn(bool on);
    bool isOn() const { return on; }
    // Waits for the GL and books the time since the last mark (or start) to step, a name that outlives
    // the clock (a string literal); names past kMaxSteps are booked to the last one. Does nothing while off.
    void mark(const char *step);
    // Forgets everything booked; the next mark measures from now.
    void start();

    // Steps booked since start, in the order of their first booking.
    int steps() const { return count; }
    const char *name(int step) const { return names[step]; }
    double milliseconds(int step) const { return totals[step]; }

private:
    bool on = false;
    long long lastMark = 0;  // ns, steady clock
    int count = 0;
    const char *names[kMaxSteps] = {};
    double totals[kMaxSteps] = {};  // ms
};
