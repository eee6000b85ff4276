/*
 * Prints how far a capture has come, at a pace that suits a terminal or a log. update decides
 * whether a new line is due, draw formats it, and finish gives the closing state. The rate is an
 * average since construction, so the time left reacts slowly to a change of speed.
 */
#include "capture/CProgressBar.h"

#include <unistd.h>

namespace {

constexpr int kBarWidth = 30;                               // characters
constexpr std::chrono::milliseconds kRedrawInterval{250};   // between redraws on a terminal
constexpr int kSecondsPerMinute = 60;

}  // namespace

// A total below 1 becomes 1, as it is a divisor in update and draw.
CProgressBar::CProgressBar(int total, FILE *out)
    : total(total > 0 ? total : 1), out(out), terminal(isatty(fileno(out)) != 0), lastTenth(0),
      started(std::chrono::steady_clock::now()), lastDraw(started), done(0)
{
}

void CProgressBar::update(int frames)
{
    done = frames;
    const auto now = std::chrono::steady_clock::now();
    // Of 250 frames, frame 25 is the first to reach tenth 1, since 24 * 10 / 250 is 0.
    if (terminal ? now - lastDraw >= kRedrawInterval : done * 10 / total > lastTenth) {
        lastDraw = now;
        lastTenth = done * 10 / total;
        draw(done);
    }
}

void CProgressBar::finish()
{
    // In a log, update may already have printed the last tenth; a run without frames still gets
    // one line.
    if (terminal || done * 10 / total > lastTenth || done == 0)
        draw(done);
    if (terminal)
        std::fputc('\n', out);
    std::fflush(out);
}

double CProgressBar::getRate() const
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return seconds > 0 ? done / seconds : 0.0;
}

void CProgressBar::draw(int frames)
{
    char bar[kBarWidth + 1];
    const int filled = frames * kBarWidth / total;
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = '\0';
    const double rate = getRate();
    const int left = rate > 0 ? static_cast<int>((total - frames) / rate + 0.5) : 0;
    std::fprintf(out, "%s[%s] %d/%d frames %3d%% %5.1f fps %d:%02d left%s", terminal ? "\r" : "", bar, frames,
                 total, frames * 100 / total, rate, left / kSecondsPerMinute, left % kSecondsPerMinute,
                 terminal ? "  " : "\n");
    std::fflush(out);
}
