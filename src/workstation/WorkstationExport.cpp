// "Sample" -> "Export" in the formats of the table that write an exchange
// spectrum: SPE, N42-2012 and CSV.
#include "core/FileDialogs.h"
#include "core/formats/SpectrumConversion.h"
#include "core/formats/SpectrumFormats.h"
#include "workstation/Workstation.h"

#include <string_view>

TCommandResult TWorkstation::ExportSpectrumAs(const QString& path, char decimalSeparator,
                                              TExportFormat format) {
    // A format that writes the record itself (SPA) is "Export" as it always was.
    if (FormatOfExport(format)->WriteSample) {
        return ExportSpectrum(path, decimalSeparator);
    }
    TCommandResult result;
    const TSampleFile& sample = AnalysisState.MeasuredSample;
    if (const std::optional<TCommandResult> refusal = ExportRefusal(AnalysisState.MeasuredSample)) {
        return *refusal;
    }
    TExportExtras extras;
    QStringList notes;
    SampleFileEnergies(sample, format, path, extras, notes);
    // The record keeps no start; an imported sample's comment names it.
    extras.Start = MeasurementStartOfComment(
        std::string_view(reinterpret_cast<const char*>(sample.Comment + 1), sample.Comment[0]));
    const QByteArray bytes = SampleFileText(sample, extras, format, decimalSeparator);
    QString error;
    if (!WriteSpectrumTextFile(path, bytes, error)) {
        result.Status = CommandFailed;
        result.Messages << error;
    } else {
        result.Messages << notes;
        result.Outcome = tr("Exported to %1").arg(NativePath(path));
    }
    return result;
}
