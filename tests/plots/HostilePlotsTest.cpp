// Every plot draws any record without reading outside its arrays.
#include "HostileRecords.h"
#include "analysis/RoiEvaluation.h"
#include "plots/Plots.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

TEST(HostilePlotsTest, DrawAnythingInBounds) {
    // Each round takes the next record from THostileRecords and feeds it, together with indices,
    // views and geometry that are often out of range, to every drawing and cursor function.
    THostileRecords records(4096);
    QImage image(331, 250, QImage::Format_RGB32);
    for (int round = 0; round < 100; ++round) {
        TSampleFile s = records.Next();
        QPainter painter(&image);
        const QRect rect(0, 0, image.width(), image.height());
        // round % 17 - 1 runs the selected peak from -1 to 15, the marker mode alternates between
        // 0 and 1, and every third round uses the log view.
        DrawSpectrumPlot(s, round % 17 - 1, round % 2, round % 3 == 0, rect, painter);
        // With axes and a zoomed, stretched view as on screen.
        const TSpectrumView view{.First = round * 37 - 500,
                                 .Last = round * 53,
                                 .Axes = true,
                                 .FillWidth = round % 2 == 0};
        DrawSpectrumPlot(s, round % 17 - 1, 0, round % 3 == 0, rect, painter, view);
        const TSpectrumView zoomed = ZoomedAround(
            ZoomedToPixels(view, UsableChannels(s.Sample.Spectrum), 331, round * 7 - 50, round * 3),
            UsableChannels(s.Sample.Spectrum), 331, round * 5, 0.8);
        PeakMarkerNear(s, zoomed, 331, round * 3, 4);

        TSampleFile copy = s;
        // EvaluatePeak gets a copy of the file and an index from 0 to 16. Its results go straight
        // into DrawRoiPlot, with a peak entry from slots 0 to 15.
        const TRoiEvaluation e = EvaluatePeak(copy, s.Sample, round % 17, false);
        DrawRoiPlot(e.Extract, e.Smoothed, e.SecondDerivative, rect, painter, e.SigmaFound,
                    e.ExpectedWidth, e.CentreOffset, s.PeakList.Peak[round % 16], e.Count);

        TTrapezoidResult t{};
        // The centre runs from -2000 to 27700, sigma is 0 every fifth round, the windows reach far
        // past any spectrum, and the area is 1e30.
        t.Geometry.CenterChannel = round * 300 - 2000;
        t.Geometry.Sigma = round % 5 == 0 ? 0.0 : round * 3.7;
        t.Geometry.LeftFirst = -100000;
        t.Geometry.RightLast = 100000;
        t.Geometry.NetArea = 1e30;
        DrawTrapezoidPlot(s.Sample.Spectrum, t, painter, rect);

        TDoubletResult d{};
        d.Solution.CenterA = round * 200 - 1000;
        d.Solution.CenterB = round * 190;
        // SigmaA is negative every fourth round, and the pair index alternates between 0 and 1.
        d.Solution.SigmaA = round % 4 == 0 ? -1.0 : round * 2.0;
        d.Solution.SigmaB = round * 1.5;
        d.Solution.AreaA = 1e6;
        d.PairIndex = round % 2;
        DrawDoubletPlot(s.Sample.Spectrum, d, painter, rect);

        double energy = 0;
        int channel = 0;
        // The mouse x runs up to 2871, well past the box width of 1028.
        CursorPosition(s, 1028, round * 29, energy, channel);
        CursorPosition(s, view, 1028, round * 29, energy, channel);
        CursorReadoutText(s, round % 2 == 0, energy, channel);
    }
    // Nothing is compared here: the test passes as long as every call returns.
    SUCCEED();
}

} // namespace
