#pragma once

// Band-limited sawtooth (polyBLEP), -1 to 1.
class CSaw
{
public:
    explicit CSaw(double phase = 0.0) : phase(phase) {}

    // Next sample at hz.
    float next(double hz);

private:
    double phase;  // 0 to 1
};
