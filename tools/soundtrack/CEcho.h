#pragma once

class CStereoBuffer;

// Ping-pong delay: repeats bounce between the channels, each one quieter.
class CEcho
{
public:
    // delay in seconds between repeats, feedback per repeat (below 1).
    CEcho(double delay, float feedback);

    // Adds the repeats of in (not the dry signal), scaled by wet, onto out.
    void process(const CStereoBuffer &in, CStereoBuffer &out, float wet) const;

private:
    double delay;
    float feedback;
};
