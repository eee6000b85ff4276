// Draws the bench's frame times as a PNG: for each row of its first table that gives both render paths'
// medians, one bar per path, the fast one labelled with its share of the reference.
//
//   benchplot BENCH.md PLOT.png
//     BENCH.md: the bench's output as it prints it (Markdown), or any page that holds it; the labels are
//     drawn in the readout's 9x18 font, found as the show finds its data.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CPlotFont.h"
#include "CPlotImage.h"
#include "PlotPalette.h"
#include "engine/CDataFolder.h"
#include "engine/ShowPaths.h"

namespace {

constexpr const char *kReferenceColumn = "Reference median (ms)";
constexpr const char *kFastColumn = "Fast median (ms)";
constexpr const char *kFontFile = "/9x18.pcf.gz";

constexpr int kWidth = 960;          // px of the whole plot
constexpr int kMargin = 16;          // px around everything
constexpr int kPlotLeft = 250;       // px where the bars start; the labels stand left of it
constexpr int kValueRoom = 110;      // px right of the longest bar for its value
constexpr int kBarHeight = 13;       // px
constexpr int kBarGap = 3;           // px between a row's two bars
constexpr int kRowGap = 16;          // px between rows
constexpr int kHeadHeight = 44;      // px of title and legend above the rows
constexpr int kLegendSwatch = 12;    // px
constexpr double kTickSteps[] = {10.0, 20.0, 50.0, 100.0, 200.0, 500.0};  // ms between grid lines
constexpr int kMaxTicks = 10;        // grid lines at most
constexpr CPlotImage::Colour kGrid = {44, 44, 54};
constexpr CPlotImage::Colour kLabel = {200, 200, 210};
constexpr CPlotImage::Colour kValue = {150, 150, 160};
constexpr CPlotImage::Colour kReferenceColour = PlotPalette::kFirstSeries;
constexpr CPlotImage::Colour kFastColour = PlotPalette::kSecondSeries;

struct Row {
    std::string label;
    double reference;  // ms
    double fast;       // ms
};

// The cells of a Markdown table line, trimmed of spaces and bold marks.
std::vector<std::string> cellsOf(const std::string &line)
{
    std::vector<std::string> cells;
    size_t start = line.find('|');
    while (start != std::string::npos) {
        const size_t end = line.find('|', start + 1);
        if (end == std::string::npos)
            break;
        std::string cell = line.substr(start + 1, end - start - 1);
        const size_t first = cell.find_first_not_of(" *");
        const size_t last = cell.find_last_not_of(" *");
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        start = end;
    }
    return cells;
}

// The rows of the first table whose head names both medians; the label up to its first " (".
std::vector<Row> readTable(std::istream &in)
{
    std::vector<Row> rows;
    int labelAt = -1, referenceAt = -1, fastAt = -1;
    for (std::string line; std::getline(in, line);) {
        const bool tableLine = line.rfind("|", 0) == 0;
        if (!tableLine) {
            if (!rows.empty())
                break;
            referenceAt = fastAt = -1;
            continue;
        }
        const std::vector<std::string> cells = cellsOf(line);
        if (referenceAt < 0) {
            for (size_t i = 0; i < cells.size(); ++i) {
                if (cells[i] == kReferenceColumn)
                    referenceAt = static_cast<int>(i);
                if (cells[i] == kFastColumn)
                    fastAt = static_cast<int>(i);
            }
            labelAt = 0;
            if (fastAt < 0)
                referenceAt = -1;
            continue;
        }
        if (fastAt < 0 || static_cast<int>(cells.size()) <= std::max(referenceAt, fastAt))
            continue;
        char *end = nullptr;
        const double reference = std::strtod(cells[referenceAt].c_str(), &end);
        if (end == cells[referenceAt].c_str())
            continue;  // the line under the head
        const double fast = std::strtod(cells[fastAt].c_str(), nullptr);
        const std::string label = cells[labelAt].substr(0, cells[labelAt].find(" ("));
        rows.push_back(Row{label, reference, fast});
    }
    return rows;
}

std::string withDecimals(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void plot(const std::vector<Row> &rows, const CPlotFont &font, const std::string &path, bool *written)
{
    const int rowHeight = 2 * kBarHeight + kBarGap + kRowGap;
    const int plotTop = kMargin + kHeadHeight;
    const int plotBottom = plotTop + static_cast<int>(rows.size()) * rowHeight;
    const int height = plotBottom + font.getHeight() + 2 * kMargin;
    CPlotImage image(kWidth, height, PlotPalette::kBackground);

    double longest = 0.0;
    for (const Row &row : rows)
        longest = std::max({longest, row.reference, row.fast});
    double tick = kTickSteps[0];
    for (const double step : kTickSteps)
        if (longest / step <= kMaxTicks) {
            tick = step;
            break;
        }
    const double scaleEnd = std::max(tick, std::ceil(longest / tick) * tick);  // ms at the right end
    const int plotRight = kWidth - kMargin - kValueRoom;
    auto xOf = [&](double ms) { return kPlotLeft + static_cast<int>(std::lround(ms / scaleEnd * (plotRight - kPlotLeft))); };

    for (double ms = 0.0; ms <= scaleEnd + tick / 2; ms += tick) {
        image.column(xOf(ms), plotTop - kRowGap / 2, plotBottom - kRowGap / 2, kGrid);
        const std::string text = std::to_string(static_cast<int>(ms));
        font.write(image, xOf(ms) - font.width(text) / 2, plotBottom, text, kValue);
    }

    font.write(image, kMargin, kMargin, "median frame time at each moment (ms)", kLabel);
    int legend = kPlotLeft + (plotRight - kPlotLeft) / 2;
    for (const auto &entry : {std::make_pair("reference path", kReferenceColour), std::make_pair("fast path", kFastColour)}) {
        for (int y = 0; y < kLegendSwatch; ++y)
            image.row(legend, legend + kLegendSwatch - 1, kMargin + 3 + y, entry.second);
        font.write(image, legend + kLegendSwatch + 6, kMargin, entry.first, kLabel);
        legend += kLegendSwatch + 6 + font.width(entry.first) + 3 * kLegendSwatch;
    }

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        const int top = plotTop + static_cast<int>(i) * rowHeight;
        font.write(image, kMargin, top + kBarHeight - font.getHeight() / 2 + kBarGap / 2, row.label, kLabel);
        const struct {
            double ms;
            CPlotImage::Colour colour;
            std::string value;
        } bars[] = {
            {row.reference, kReferenceColour, withDecimals(row.reference, 1)},
            {row.fast, kFastColour,
             withDecimals(row.fast, 1) + (row.reference > 0.0 ? "  x" + withDecimals(row.fast / row.reference, 2) : "")},
        };
        for (int b = 0; b < 2; ++b) {
            const int barTop = top + b * (kBarHeight + kBarGap);
            for (int y = barTop; y < barTop + kBarHeight; ++y)
                image.row(kPlotLeft, std::max(kPlotLeft, xOf(bars[b].ms)), y, bars[b].colour);
            font.write(image, xOf(bars[b].ms) + 6, barTop + kBarHeight / 2 - font.getHeight() / 2, bars[b].value, kValue);
        }
    }
    *written = image.save(path);
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BENCH.md PLOT.png\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "benchplot: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<Row> rows = readTable(in);
    if (rows.empty()) {
        std::fprintf(stderr, "benchplot: no table with \"%s\" and \"%s\" in %s\n", kReferenceColumn, kFastColumn, argv[1]);
        return 1;
    }
    CDataFolder::choose(CDataFolder::placesOfThisProcess());
    const std::string fontPath = CDataFolder::resolve(ShowPaths::kReadoutFonts) + kFontFile;
    CPlotFont font;
    if (!font.load(fontPath)) {
        std::fprintf(stderr, "benchplot: cannot read the font %s\n", fontPath.c_str());
        return 1;
    }
    bool written = false;
    plot(rows, font, argv[2], &written);
    if (!written) {
        std::fprintf(stderr, "benchplot: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu rows\n", argv[2], rows.size());
    return 0;
}
