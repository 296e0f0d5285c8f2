// What the printing tests share: a paint device that records every text and
// dot a page writes, and the analysed samples and jobs they print.
#pragma once

#include "printing/PrintProtocol.h"

#include "SampleFixtures.h"
#include "analysis/AnalysisRun.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <vector>

// --- A paint device that records texts and dots -------------------------------

struct TWrittenText {
    // The string of one text item as the painter handed it to the engine.
    QString Text;
    // Where the item starts on its baseline, in device pixels. The engine maps the item's point
    // through the last transform QPainter reported, so translated painting still lands in page
    // coordinates.
    QPoint Baseline;
    // Taken from the item's font. Tests use it to tell measured activities and their captions from
    // detection limits.
    bool Bold = false;
    // Kept whole so a test can measure the cell height with QFontMetrics on the recording device.
    QFont Font;
};

// One ellipse as the page drew it: the peak dots beside captions and in the table.
struct TDrawnDot {
    // The ellipse's bounding box mapped through the current transform and rounded to whole pixels.
    QRect Rect;
    // Colour of the brush that was current when the ellipse was drawn.
    QColor Fill;
};

// Keeps only text items and ellipses; every other primitive is accepted and dropped, so frames,
// lines and the spectrum leave no record. Claiming all features lets QPainter pass text and
// ellipses here directly.
class TRecordingEngine : public QPaintEngine {
public:
    TRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Only brush and transform changes are stored; later draw calls read them to colour and place
    // what they record.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyBrush)
            Brush = state.brush();
        if (state.state() & QPaintEngine::DirtyTransform)
            Transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        Texts.push_back({item.text(), Transform.map(p).toPoint(), item.font().bold(), item.font()});
    }
    void drawEllipse(const QRectF& r) override {
        Dots.push_back({Transform.mapRect(r).toRect(), Brush.color()});
    }
    // Integer ellipses go through the float overload, so both forms are recorded the same way.
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    Type type() const override { return QPaintEngine::User; }

    // Filled in drawing order by every painter ever opened on the device, so a test needs a fresh
    // device to start empty.
    std::vector<TWrittenText> Texts;
    std::vector<TDrawnDot> Dots;

private:
    QBrush Brush;
    QTransform Transform;
};

// A device of fixed pixel size at 600 dpi whose one engine outlives each QPainter, so the records
// can be read after painter.end().
class TRecordingDevice : public QPaintDevice {
public:
    explicit TRecordingDevice(QSize size) : Size(size) {}
    // paintEngine is const in QPaintDevice, which is why Engine is mutable.
    QPaintEngine* paintEngine() const override { return &Engine; }
    TRecordingEngine& Record() { return Engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return Size.width();
        case PdmHeight:
            return Size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 600;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        default:
            // Every other metric, the millimetre sizes among them, gets the width converted at 600
            // dpi: 4960 * 254 / 6000 = 209.
            return Size.width() * 254 / 6000;
        }
    }

private:
    QSize Size;
    mutable TRecordingEngine Engine;
};

// 210 x 297 mm at 600 dpi, rounded to whole pixels.
const QSize A4At600(4960, 7016);

// --- Samples ------------------------------------------------------------------

// A state whose measured sample has 2048 channels (channel = keV, sigma 4),
// `peaks` lines named "Line-NN", each with a Gaussian of 10000 counts, and
// the comment `comment`.
inline TAnalysisState MakeState(int peaks, const QString& comment = QStringLiteral("Garden soil")) {
    TAnalysisState state;
    TSampleFile& sample = state.MeasuredSample;
    sample = FlatSample(2048, 100);
    SetCalibration(sample, ChannelIsKeV, ConstantWidth(4), FivePercent);
    SetMeasurement(sample, 3600, 0.5f);
    sample.Sample.Parameter.SerialNumber = 1203;
    sample.Sample.Parameter.SampleID = 42;
    for (int i = 0; i < peaks; ++i) {
        // Peaks are 120 keV apart, starting at 100 keV; sixteen peaks end at 1900 keV, inside the
        // 2048 channels.
        const int energy = 100 + 120 * i;
        AddGaussian(sample.Sample.Spectrum, energy, 4, 10000);
        // Two-digit names, Line-00 to Line-15, let CountStartingWith("Line-") count captions.
        AddPeak(sample, QStringLiteral("Line-%1").arg(i, 2, 10, QLatin1Char('0')), energy, 50);
    }
    TextToComment(sample, comment);
    return state;
}

// The job of the analysis run of `state`, as the main window hands it over.
inline TPrintJob JobOf(TAnalysisState state, bool subtract = false,
                       const TUncertaintySettings& settings = {}) {
    TAnalysisOptions options;
    options.BackgroundSubtraction = subtract;
    // The file name given here is what ends the footer as ", File: soil.vtb".
    TPrintJob job = MakePrintJob(AnalyseSample(state, options, settings), "soil.vtb", '.');
    // A fixed moment makes the footer's time known, so tests can compare it.
    job.Moment = QDateTime(QDate(2026, 12, 10), QTime(9, 30, 15));
    return job;
}

inline TPrintJob MakeJob(int peaks, const QString& comment = QStringLiteral("Garden soil")) {
    return JobOf(MakeState(peaks, comment));
}

inline TRecordingEngine& Record(TRecordingDevice& device, const TPrintJob& job, bool label,
                                QSize page = A4At600) {
    QPainter painter(&device);
    EXPECT_TRUE(PrintProtocolPage(painter, QRect(QPoint(0, 0), page), job, label));
    // Ends the painter so all drawing has reached the engine. The returned reference lives only as
    // long as the device.
    painter.end();
    return device.Record();
}

// Returns the first text equal to the given one, or null. The pointer points into Texts, so
// further drawing on the device can invalidate it.
inline const TWrittenText* Find(const TRecordingEngine& e, const QString& text) {
    for (const TWrittenText& t : e.Texts)
        if (t.Text == text)
            return &t;
    return nullptr;
}

// An empty prefix counts every text.
inline int CountStartingWith(const TRecordingEngine& e, const QString& prefix) {
    int n = 0;
    for (const TWrittenText& t : e.Texts)
        n += t.Text.startsWith(prefix) ? 1 : 0;
    return n;
}

// --- Jobs for the laboratory's lines --------------------------------------------

// A state whose sample names its start in the comment and whose four origins
// are known, printed for a laboratory with the expanded uncertainty k = 2.
inline TPrintJob LaboratoryJob(int peaks = 16) {
    // The comment carries the measurement start that MakePrintJob reads into MeasurementStart.
    TAnalysisState state = MakeState(peaks, "Imported loess, started 2016-05-18T11:55:14");
    state.EWCalOrigin = "loess.ewcal";
    state.EfficiencyOrigin = "Zel Korda SN 1203";
    state.PeakListOrigin = "Natural.gpl";
    state.BackgroundOrigin = "Background_4096.vtb";
    TUncertaintySettings settings;
    settings.UncertaintySetup = {0.01, 0.05, 0.02, 2};
    // Without this flag the setup and its k = 2 are not used.
    settings.UncertaintySetupValid = true;
    TPrintJob job = JobOf(state, false, settings);
    job.Laboratory = {"Radiation Laboratory", {"1 Main Street", "12345 Town"}, "A. Miller"};
    return job;
}
