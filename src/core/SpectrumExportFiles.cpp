/*
 * Turns a sample record into the spectrum that the exchange writers take, finds an export format
 * from a name or an extension, builds the export dialog's filter list and saves the text. All
 * format knowledge comes from the SpectrumFormats table: a row is used for export only when it has
 * a Write function, and a row with WriteSample gets the whole record instead of the exchange
 * spectrum. A save goes SampleFileText (or ExchangeFileText), then WriteSpectrumTextFile.
 */
#include "core/SpectrumExportFiles.h"

#include "core/Ansi.h"
#include "core/AtomicWrite.h"
#include "core/NumberFormat.h"
#include "core/formats/SpectrumFormats.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>
#include <QXmlStreamWriter>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// The count written for a channel: rounded half to even, negative counts
// (which no exchange format allows) as 0, and within the 32-bit range.
std::int64_t WrittenCount(float count) {
    const std::int64_t rounded = Round(static_cast<double>(count));
    // The upper bound keeps the value within std::int32_t, so the cast in ExchangeSpectrumOfSample
    // cannot wrap; a count of 3e10 is written as 2147483647.
    return std::clamp<std::int64_t>(rounded, 0, INT_MAX);
}

} // namespace

TExchangeSpectrum ExchangeSpectrumOfSample(const TSampleFile& sample, const TExportExtras& extras) {
    const TSampleParameter p = sample.Sample.Parameter;
    TExchangeSpectrum x;
    // A spectrum Size above MaxChannels is cut to MaxChannels, and channels from Size on are never
    // read.
    const int channels = std::min<int>(sample.Sample.Spectrum.Size, MaxChannels);
    x.Counts.reserve(static_cast<std::size_t>(channels));
    for (int i = 0; i < channels; ++i) {
        x.Counts.push_back(
            static_cast<std::int32_t>(WrittenCount(sample.Sample.Spectrum.Channel[i])));
    }
    // The record keeps the counting time only.
    x.LiveTime = p.SampleInterval;
    x.Start = extras.Start;
    x.EnergyOfChannel = extras.EnergyOfChannel;
    x.EnergyBoundaries = extras.EnergyBoundaries;
    // The comment is length-prefixed: byte 0 holds the count of text bytes that follow from byte
    // 1.
    x.Description =
        std::string(reinterpret_cast<const char*>(sample.Comment + 1), sample.Comment[0]);
    // Serial number, sample ID, weight and volume are always given a value here, so a writer
    // always has them for a sample.
    x.SerialNumber = static_cast<std::int32_t>(p.SerialNumber);
    x.SampleID = static_cast<std::int32_t>(p.SampleID);
    x.Weight = static_cast<double>(p.Weight);
    x.Volume = static_cast<double>(p.Volume);
    return x;
}

std::optional<TExportFormat> ExportFormatOfExtension(const QString& path) {
    // QFileInfo::suffix is the text after the last dot and has no dot, so "x.tar.csv" gives "csv".
    // A name without an extension gives an empty suffix.
    return ExportFormatOfName(QFileInfo(path).suffix());
}

std::optional<TExportFormat> ExportFormatOfName(const QString& name) {
    // Only rows that can write are matched. The first row in table order whose ExportName equals
    // the name wins.
    for (const TSpectrumFormat* format : SpectrumFormats()) {
        if (format->Write &&
            name.compare(QLatin1String(format->ExportName), Qt::CaseInsensitive) == 0) {
            return format->Export;
        }
    }
    return std::nullopt;
}

TFileDialogOptions SpectrumExportDialog() {
    // SPA first, with its default extension; then the others in the table's order.
    TFileDialogOptions options = SpaSaveDialog();
    for (const TSpectrumFormat* format : SpectrumFormats()) {
        if (format->Write && format->Export != TExportFormat::Spa) {
            // The filter string is a sequence of '|'-joined parts, so each row's DialogFilter is
            // appended after a separator. The SPA row is skipped because SpaSaveDialog already
            // holds it.
            options.Filter += QLatin1Char('|') + QLatin1String(format->DialogFilter);
        }
    }
    return options;
}

QByteArray ExchangeFileText(const TExchangeSpectrum& spectrum, TExportFormat format,
                            char decimalSeparator) {
    return FormatOfExport(format)->Write(spectrum, decimalSeparator);
}

QByteArray SampleFileText(const TSampleFile& sample, const TExportExtras& extras,
                          TExportFormat format, char decimalSeparator) {
    const TSpectrumFormat* row = FormatOfExport(format);
    // A row with its own sample writer gets the full record and extras. Any other row writes the
    // exchange spectrum built from them.
    if (row->WriteSample) {
        return row->WriteSample(sample, extras, decimalSeparator);
    }
    return row->Write(ExchangeSpectrumOfSample(sample, extras), decimalSeparator);
}

bool WriteSpectrumTextFile(const QString& path, const QByteArray& text, QString& error) {
    // The translated "spectrum text file" names the kind of file in WriteFileAtomically's
    // messages.
    return WriteFileAtomically(path, text, error,
                               QCoreApplication::translate("Files", "spectrum text file"));
}
