// One full refresh of the main window: the analysis run of a 4096-channel
// sample with 16 lines and background subtraction, and the three plots drawn
// into images of their on-screen sizes, without and with the axes that the
// window draws. One frame at 60 Hz is 16.7 ms.
#include "BenchApplication.h"
#include "analysis/AnalysisRun.h"
#include "plots/DrawRunPlot.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// 0.75 keV per channel, NaI-like widths, 16 lines on a falling continuum;
// the background has the continuum only, measured twice as long.
void MakeSamples(TSampleFile& sample, TSampleFile& background) {
    // Starting from an empty record clears every field that is not set below, so nothing is left
    // over from an earlier call on the same objects.
    sample = TSampleFile{};
    sample.Valid = 1;
    sample.Sample.Parameter.SampleInterval = 3600;
    sample.Sample.Parameter.Weight = 0.5f;
    sample.Sample.Spectrum.Size = MaxChannels;
    // One keV is 1/0.75 channels, the same conversion the lines use below: 662 keV sits at channel
    // 662 / 0.75 = 882.7.
    sample.Calibration.ECal = {0, 1.0f / 0.75f, 0, 0};
    // These width terms match the sigma the lines are drawn with below, 2 + 0.012 c; at channel
    // 882.7 that is 12.6 channels.
    sample.Calibration.WCal = {2, 0.012f, 0};
    sample.Calibration.RCal = {0.5f, -0.7f, 100, 0};
    // The background is copied after the calibration is set, so it shares it, and before any line
    // is added, so it holds no peaks.
    background = sample;
    background.Sample.Parameter.SampleInterval = 7200;
    for (int ch = 0; ch < MaxChannels; ++ch) {
        // The continuum runs from 4040 counts at channel 0 down to about 41 at channel 4095.
        const double continuum = 40 + 4000 * std::exp(-ch / 500.0);
        sample.Sample.Spectrum.Channel[ch] = static_cast<float>(continuum);
        background.Sample.Spectrum.Channel[ch] = static_cast<float>(2 * continuum);
    }
    // The highest line, 2614 keV, lands at channel 3485, so every peak lies inside the 4096
    // channels.
    const int energies[MaxPeaks] = {186, 239,  295,  352,  463,  583,  662,  795,
                                    911, 1001, 1120, 1238, 1461, 1764, 2204, 2614};
    for (int p = 0; p < MaxPeaks; ++p) {
        TPeakEntry peak{};
        SetPeakName(peak, "L" + QString::number(p));
        peak.Energy = static_cast<std::uint16_t>(energies[p]);
        peak.Probability = 50;
        peak.Limit = -1;
        sample.PeakList.Peak[p] = peak;
        const double c = energies[p] / 0.75;
        const double sigma = 2 + 0.012 * c;
        for (int ch = 0; ch < MaxChannels; ++ch) {
            // The Gaussian is evaluated at the channel centre, ch + 0.5.
            const double z = (ch + 0.5 - c) / sigma;
            const double g =
                30000 * std::exp(-0.5 * z * z) / (std::sqrt(2 * std::numbers::pi) * sigma);
            sample.Sample.Spectrum.Channel[ch] += static_cast<float>(g);
        }
    }
    sample.PeakList.Size = MaxPeaks;
}

void Refresh(benchmark::State& state, const TSpectrumView& view) {
    // The application object has to exist before any QFont or QPainter is made.
    EnsureBenchApplication();
    TAnalysisState analysis;
    MakeSamples(analysis.MeasuredSample, analysis.BackgroundSample);
    TAnalysisOptions options;
    options.BackgroundSubtraction = true;
    options.Selected = 0;
    const TUncertaintySettings settings;
    // The images are sized once, outside the timed loop, so only the analysis and the drawing are
    // measured.
    QImage spectrum(1028, 241, QImage::Format_RGB32);
    QImage background(1028, 74, QImage::Format_RGB32);
    QImage roi(331, 250, QImage::Format_RGB32);
    int measured = 0;
    for (auto _ : state) {
        const TAnalysisRun run = AnalyseSample(analysis, options, settings);
        for (auto [image, plot] :
             {std::pair{&spectrum, &run.SpectrumPlot}, std::pair{&background, &run.BackgroundPlot},
              std::pair{&roi, &run.RoiPlot}}) {
            // The painter lives for one pass of the inner loop, so painting on each image ends
            // before the next one starts.
            QPainter painter(image);
            painter.setFont(QFont(QStringLiteral("Tahoma"), 8));
            DrawRunPlot(run, *plot, painter, image->rect(), view);
        }
        // The count is reset on each pass, so the counter reports only the peaks whose Code is 0
        // in the last run.
        measured = 0;
        for (const TPeakReport& peak : run.Peaks) {
            measured += peak.Code == 0 ? 1 : 0;
        }
        // Using the pixels keeps the drawing from being optimised away.
        benchmark::DoNotOptimize(spectrum.constBits());
    }
    state.counters["measured"] = measured;
}
void BM_MainWindowRefresh(benchmark::State& state) {
    Refresh(state, TSpectrumView{});
}
BENCHMARK(BM_MainWindowRefresh)->Unit(benchmark::kMillisecond);

void BM_MainWindowRefreshWithAxes(benchmark::State& state) {
    Refresh(state, TSpectrumView{.Axes = true});
}
BENCHMARK(BM_MainWindowRefreshWithAxes)->Unit(benchmark::kMillisecond);

} // namespace
