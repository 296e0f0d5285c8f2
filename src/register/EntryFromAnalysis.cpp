/*
 * Turns one analysed measurement into the parts of a register entry version. FillFromAnalysis
 * takes the measured sample's parameters and source bytes, the run's working copy (or the measured
 * sample when the run's copy is not valid) with the analysis state, and one line result per peak
 * report of the run. It then replaces the version's three parts.
 */
#include "register/EntryFromAnalysis.h"

namespace {

// Roi, and any value outside the three cases, gives "roi".
QString SourceName(TResultSource source) {
    switch (source) {
    case TResultSource::Doublet:
        return QStringLiteral("doublet");
    case TResultSource::Trapezoid:
        return QStringLiteral("trapezoid");
    case TResultSource::Roi:
        break;
    }
    return QStringLiteral("roi");
}

} // namespace

void FillFromAnalysis(TEntryVersion& version, const TSampleFile& measured,
                      const TAnalysisState& state, const TAnalysisRun& run,
                      const TEntrySource& source) {
    TMeasurementData m;
    // Without source bytes, the measured record's own raw bytes are stored under
    // SampleRecordFormat. Given bytes with an empty format also get that format.
    if (source.Bytes.isEmpty()) {
        m.SourceBytes = QByteArray(reinterpret_cast<const char*>(&measured), sizeof measured);
        m.SourceFormat = QString::fromLatin1(SampleRecordFormat);
    } else {
        m.SourceBytes = source.Bytes;
        m.SourceFormat =
            source.Format.isEmpty() ? QString::fromLatin1(SampleRecordFormat) : source.Format;
    }
    const TSampleParameter p = measured.Sample.Parameter;
    m.LiveTime = p.SampleInterval;
    m.RealTime = source.RealTime;
    m.Start = source.Start;
    m.SampleId = p.SampleID;
    m.Description = CommentToText(measured);
    m.Mass = p.Weight;
    m.SerialNumber = p.SerialNumber;

    // The analysed copy carries the calibration and peak list the run used.
    const TSampleFile& analysed = run.SampleValid ? run.WorkingCopy : measured;
    TAnalysisData a;
    a.Calibration = analysed.Calibration;
    a.CalibrationType = analysed.CalibrationType;
    a.EnergyWidthOrigin = state.EWCalOrigin;
    a.EfficiencyOrigin = state.EfficiencyOrigin;
    a.PeakListOrigin = state.PeakListOrigin;
    a.PeakList = analysed.PeakList;
    a.BackgroundReference = source.BackgroundReference;
    a.BackgroundSubtraction = run.Subtracted;
    a.SolveDoublets = state.DoubletResults.Valid;
    a.SolveTrapezoid = state.TrapezoidResults.Valid;
    a.Uncertainties = run.Uncertainties;

    std::vector<TLineResult> lines;
    for (const TPeakReport& report : run.Peaks) {
        TLineResult l;
        l.Index = report.Index;
        // An index outside 0..MaxPeaks-1 leaves name and energy at their defaults rather than
        // reading outside the peak list, but the line is still added.
        if (report.Index >= 0 && report.Index < MaxPeaks) {
            const TPeakEntry peak = analysed.PeakList.Peak[report.Index];
            l.Name = PeakNameToText(peak);
            l.Energy = peak.Energy;
        }
        l.Activity = report.Result.Activity;
        l.Error = report.Result.Error;
        l.Area = report.Result.Area;
        if (report.Code) {
            l.Code = *report.Code;
        }
        l.TotalUncertainty = report.TotalUncertainty;
        l.Source = SourceName(report.Source);
        if (report.Line && *report.Line >= 0 && *report.Line < int(run.Lines.size())) {
            l.ReportText = run.Lines[std::size_t(*report.Line)].Text;
        }
        lines.push_back(l);
    }

    version.Measurement = m;
    version.Analysis = a;
    version.Lines = std::move(lines);
}
