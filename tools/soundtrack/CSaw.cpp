#include "CSaw.h"

#include "CStereoBuffer.h"

float CSaw::next(double hz)
{
    const double step = hz / kSampleRate;
    const double t = phase;
    phase += step;
    if (phase >= 1.0)
        phase -= 1.0;
    double v = 2.0 * t - 1.0;
    // Smooths the jump at the wrap over one sample on each side.
    if (t < step) {
        const double x = t / step;
        v -= x + x - x * x - 1.0;
    } else if (t > 1.0 - step) {
        const double x = (t - 1.0) / step;
        v -= x * x + x + x + 1.0;
    }
    return static_cast<float>(v);
}
