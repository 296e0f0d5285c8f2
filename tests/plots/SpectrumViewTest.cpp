#include "plots/Plots.h"

#include "SampleFixtures.h"
#include "core/NumberFormat.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cmath>
#include <string>

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

// Channel i holds value(i); channel = energy in keV.
template <typename F> TSampleFile KeVSample(int size, F value) {
    TSampleFile s = FlatSample(size);
    SetChannels(s, value);
    SetCalibration(s, ChannelIsKeV);
    return s;
}

struct ZoomCase {
    std::string Name;
    TSpectrumView View{};
    int Channels = 0, Width = 0;
    // A drag from X1 to X2, or with Factor > 0 a zoom about X1.
    int X1 = 0, X2 = 0;
    double Factor = 0;
    int First = 0, Last = -1;
};

// ctest lists the case by its name.
void PrintTo(const ZoomCase& c, std::ostream* os) {
    *os << c.Name;
}

class SpectrumZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(SpectrumZoomTest, ShownChannels) {
    const ZoomCase& c = GetParam();
    const TSpectrumView view = c.Factor > 0
                                   ? ZoomedAround(c.View, c.Channels, c.Width, c.X1, c.Factor)
                                   : ZoomedToPixels(c.View, c.Channels, c.Width, c.X1, c.X2);
    EXPECT_EQ(view.First, c.First);
    EXPECT_EQ(view.Last, c.Last);
    if (view.Last >= 0) {
        EXPECT_GE(view.Last - view.First + 1, MinViewChannels);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpectrumZoomTest,
    ::testing::Values(ZoomCase{.Name = "DragRight",
                               .Channels = 1024,
                               .Width = 1028,
                               .X1 = 100,
                               .X2 = 300,
                               .First = 100,
                               .Last = 300},
                      ZoomCase{.Name = "DragLeft",
                               .Channels = 1024,
                               .Width = 1028,
                               .X1 = 300,
                               .X2 = 100,
                               .First = 100,
                               .Last = 300},
                      // Two pixels: eight channels about their middle.
                      ZoomCase{.Name = "ShortDragWidens",
                               .Channels = 1024,
                               .Width = 1028,
                               .X1 = 500,
                               .X2 = 501,
                               .First = 497,
                               .Last = 504},
                      ZoomCase{.Name = "ShortDragAtTheEnd",
                               .Channels = 1024,
                               .Width = 1028,
                               .X1 = 1022,
                               .X2 = 1023,
                               .First = 1016,
                               .Last = 1023},
                      ZoomCase{.Name = "DragInAZoomedView",
                               .View = {.First = 100, .Last = 199},
                               .Channels = 1024,
                               .Width = 1000,
                               .X1 = 200,
                               .X2 = 400,
                               .First = 120,
                               .Last = 140},
                      ZoomCase{.Name = "DragOverEverythingIsTheWholeSpectrum",
                               .Channels = 4096,
                               .Width = 1028,
                               .X1 = 0,
                               .X2 = 1027,
                               .First = 0,
                               .Last = -1},
                      // 100 channels in 250 pixels stretched: 2.5 pixels a channel.
                      ZoomCase{.Name = "DragOnStretchedBars",
                               .View = {.FillWidth = true},
                               .Channels = 100,
                               .Width = 250,
                               .X1 = 25,
                               .X2 = 74,
                               .First = 10,
                               .Last = 29},
                      ZoomCase{.Name = "WheelInAboutTheMiddle",
                               .Channels = 1000,
                               .Width = 1000,
                               .X1 = 500,
                               .Factor = 0.5,
                               .First = 250,
                               .Last = 749},
                      ZoomCase{.Name = "WheelInAtTheLeftEdge",
                               .Channels = 1000,
                               .Width = 1000,
                               .X1 = 0,
                               .Factor = 0.5,
                               .First = 0,
                               .Last = 499},
                      ZoomCase{.Name = "WheelOutToTheWholeSpectrum",
                               .View = {.First = 250, .Last = 749},
                               .Channels = 1000,
                               .Width = 1000,
                               .X1 = 500,
                               .Factor = 2,
                               .First = 0,
                               .Last = -1},
                      ZoomCase{.Name = "WheelOutKeptInside",
                               .View = {.First = 800, .Last = 999},
                               .Channels = 1000,
                               .Width = 1000,
                               .X1 = 900,
                               .Factor = 2,
                               .First = 600,
                               .Last = 999},
                      ZoomCase{.Name = "WheelInStopsAtTheFewestChannels",
                               .View = {.First = 500, .Last = 509},
                               .Channels = 1000,
                               .Width = 1000,
                               .X1 = 500,
                               .Factor = 0.1,
                               .First = 501,
                               .Last = 508}),
    [](const auto& info) { return info.param.Name; });

TEST(SpectrumGrid, ZoomedGridAndTheCursorOnIt) {
    const TSpectrumGrid full = SpectrumGrid(1024, TSpectrumView{}, 1028);
    EXPECT_EQ(full.First, 0);
    EXPECT_EQ(full.Count, 1024);
    EXPECT_EQ(full.BarWidth, 1);
    // Channels 100..199 in 1000 pixels: 10 pixels each.
    const TSpectrumView view{.First = 100, .Last = 199};
    const TSpectrumGrid zoomed = SpectrumGrid(1024, view, 1000);
    EXPECT_EQ(zoomed.BarWidth, 10);
    EXPECT_DOUBLE_EQ(GridPixel(zoomed, 150), 500);
    EXPECT_EQ(GridChannel(zoomed, 335), 134); // Round(33.5), halves to even
    // A view beyond the spectrum's end shows up to its last channel.
    const TSpectrumGrid beyond = SpectrumGrid(512, TSpectrumView{.First = 500, .Last = 900}, 120);
    EXPECT_EQ(beyond.Count, 12);

    // Filling the width: whole-pixel bars at the reference width, stretched
    // bars in a wider plot, where they would leave a third of it empty.
    EXPECT_EQ(SpectrumGrid(1024, TSpectrumView{.FillWidth = true}, 1028).BarWidth, 1);
    const TSpectrumGrid stretched = SpectrumGrid(1024, TSpectrumView{.FillWidth = true}, 1582);
    EXPECT_EQ(stretched.BarWidth, 0);
    EXPECT_DOUBLE_EQ(GridPixel(stretched, 512), 791);
    EXPECT_EQ(GridChannel(stretched, 791), 512);

    TSampleFile s = KeVSample(1024, [](int) { return 1.0f; });
    s.Calibration.ECal = {0, 1, 0.000001f, 0};
    double energy = 0;
    int channel = 0;
    CursorPosition(s, view, 1000, 500, energy, channel);
    EXPECT_EQ(channel, 150);
    EXPECT_NEAR(energy, 150, 1.0);
}

TEST(SpectrumPlot, StretchedBarsFillTheWidth) {
    // 4 channels in 10 pixels: whole-pixel bars end at column 8, stretched
    // ones run to the right edge.
    const TSampleFile s = KeVSample(4, [](int i) { return static_cast<float>(i + 1); });
    for (bool fill : {false, true}) {
        QImage image(10, 20, QImage::Format_RGB32);
        image.fill(QColor(40, 40, 40));
        {
            QPainter painter(&image);
            DrawSpectrumPlot(s, -1, 0, false, QRect(0, 0, 10, 20), painter,
                             TSpectrumView{.FillWidth = fill});
        }
        // Values 1..4 over 20 rows: channel 3 fills the height, channel 2
        // reaches row 7. Whole-pixel bars: channel 2 on columns 4..5,
        // channel 3 on 6..7; stretched: channel 2 on 5..6, channel 3 on 7..9.
        EXPECT_EQ(image.pixelColor(6, 3), fill ? White : Black) << fill;
        EXPECT_EQ(image.pixelColor(7, 3), Black) << fill;
        EXPECT_EQ(image.pixelColor(4, 10), fill ? White : Black) << fill;
        EXPECT_EQ(image.pixelColor(8, 3), White) << fill;
    }
}

TEST(SpectrumEnergyAxis, TicksSitOnTheirChannels) {
    TSampleFile s = KeVSample(1024, [](int) { return 1.0f; });
    const TSpectrumGrid full = SpectrumGrid(1024, TSpectrumView{}, 1028);
    const TAxis axis = SpectrumEnergyAxis(s, full, 8);
    EXPECT_EQ(axis.Unit, QString("keV"));
    ASSERT_FALSE(axis.Marks.empty());
    bool found = false;
    for (const TAxisMark& mark : axis.Marks) {
        // 1 keV per channel, one pixel per channel, bars from pixel 8.
        EXPECT_EQ(mark.Pixel, 8 + mark.Label.toInt()) << mark.Label.toStdString();
        found = found || mark.Label == "500";
    }
    EXPECT_TRUE(found);

    // Zoomed to 100..199 in 1000 pixels: 150 keV lies on pixel 500.
    const TAxis zoomed =
        SpectrumEnergyAxis(s, SpectrumGrid(1024, {.First = 100, .Last = 199}, 1000), 0);
    ASSERT_FALSE(zoomed.Marks.empty());
    for (const TAxisMark& mark : zoomed.Marks) {
        EXPECT_EQ(mark.Pixel, (mark.Label.toInt() - 100) * 10) << mark.Label.toStdString();
    }

    // Without an energy calibration the axis counts channels.
    s.Calibration.ECal = {0, 0, 0, 0};
    const TAxis channels = SpectrumEnergyAxis(s, full, 0);
    EXPECT_EQ(channels.Unit, QString("channel"));
    ASSERT_GE(channels.Marks.size(), 2u);
    EXPECT_EQ(channels.Marks[1].Pixel, channels.Marks[1].Label.toInt());
}

TEST(PeakMarkerNear, NearestMarkerWithinTheTolerance) {
    TSampleFile s = KeVSample(1024, [](int) { return 1.0f; });
    AddPeak(s, "Cs137", 500, 85);
    AddPeak(s, "K40", 506, 10);
    AddPeak(s, "Tl208", 900, 10);
    EXPECT_EQ(PeakMarkerNear(s, TSpectrumView{}, 1028, 502, 4), 0);
    EXPECT_EQ(PeakMarkerNear(s, TSpectrumView{}, 1028, 504, 4), 1);
    EXPECT_EQ(PeakMarkerNear(s, TSpectrumView{}, 1028, 700, 4), -1);
    // Zoomed to 400..599 in 1000 pixels: 500 keV on pixel 500, 506 keV on 530.
    const TSpectrumView view{.First = 400, .Last = 599};
    EXPECT_EQ(PeakMarkerNear(s, view, 1000, 504, 4), 0);
    EXPECT_EQ(PeakMarkerNear(s, view, 1000, 512, 4), -1);
    s.Valid = 0;
    EXPECT_EQ(PeakMarkerNear(s, TSpectrumView{}, 1028, 500, 4), -1);
}

// Log view with axes: the bars stand on the energy axis' strip, the decade
// ticks of the counts axis lie where the bars of those counts end, and the
// grid of the bars is that of the plot without axes.
TEST(SpectrumPlot, AxesUnderAndBesideTheBars) {
    // Counts below 1 draw no bar in log view, so ticks stand free.
    const TSampleFile s = KeVSample(100, [](int i) {
        return i == 30 ? 999.0f : i == 60 ? 99.0f : 0.5f;
    });
    const int width = 500, height = 300;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    int strip = 0;
    {
        QPainter painter(&image);
        strip = BottomAxisHeight(painter.fontMetrics());
        DrawSpectrumPlot(s, -1, 0, true, QRect(0, 0, width, height), painter,
                         TSpectrumView{.Axes = true});
    }
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath("spectrum_axes.png"));
    const int bottom = height - strip; // the bars' base line
    // Scale 0 .. log10(999) over the rows above the strip; 5 pixels a channel.
    const double scale = bottom / std::log10(999.0);
    EXPECT_EQ(image.pixelColor(150, 1), Black);
    const int h = static_cast<int>(Round(2 * scale));
    EXPECT_EQ(image.pixelColor(300, bottom - h), Black);
    EXPECT_EQ(image.pixelColor(300, bottom - h - 1), White);
    // The axis line along the top of the strip and the tick of 40 keV on it.
    EXPECT_EQ(image.pixelColor(width / 2, bottom), Black);
    EXPECT_EQ(image.pixelColor(200, bottom - 1), Black);
    EXPECT_EQ(image.pixelColor(200, bottom - AxisTickLength), Black);
    EXPECT_EQ(image.pixelColor(200, bottom - AxisTickLength - 1), White);
    // The decade tick of 100 counts at the left edge.
    const int y100 = bottom - h;
    EXPECT_EQ(image.pixelColor(3, y100), Black);
    EXPECT_EQ(image.pixelColor(4, y100), White);
    // The strip's labels: dark pixels under the ticks.
    int dark = 0;
    for (int y = bottom + 1; y < height - 1; ++y) {
        for (int x = 180; x < 220; ++x) {
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 5);
}

} // namespace
