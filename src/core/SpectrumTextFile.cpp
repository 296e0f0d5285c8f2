/*
 * Checks measurement start texts, puts them into sample comments and gets them back out, and reads
 * spectrum text files by offering the bytes to each row of the format table in turn. Decoding
 * works on copies of the caller's spectrum and calibration and assigns them only when a reader
 * accepts the text. A thrown EConversionError therefore leaves them as they were.
 * ReadSpectrumTextFile caps what it reads at MaxSpectrumTextBytes and tells the readers whether
 * they saw the whole file.
 */
#include "core/SpectrumTextFile.h"

#include "core/Ansi.h"
#include "core/AtomicWrite.h"
#include "core/Errors.h"
#include "core/NumberFormat.h"
#include "core/formats/SpectrumFormats.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

std::string MeasurementStartText(std::string_view text) {
    // The pattern is compiled once. Groups 1 to 6 are date and time and groups 7 and 8 are the
    // offset's hours and minutes; the fraction is not captured.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.\\d{1,9})?"
                       "(?:Z|[+-](\\d{2}):(\\d{2}))?$"));
    const std::string_view trimmed = FormatSupport::Trimmed(text);
    // Anything longer than 40 bytes cannot be a start of this form, so it is rejected before
    // matching.
    if (trimmed.size() > 40) {
        return {};
    }
    const QRegularExpressionMatch m = form.match(AnsiToText(trimmed));
    if (!m.hasMatch()) {
        return {};
    }
    const auto field = [&m](int n) { return m.captured(n).toInt(); };
    // An absent offset group captures an empty text, which toInt reads as 0, so "Z" and no offset
    // pass. QDate rejects days that do not exist: "2024-02-29T12:00:00+01:00" passes,
    // "2023-02-29T12:00:00" gives empty.
    const bool exists = QDate(field(1), field(2), field(3)).isValid() && field(4) < 24 &&
                        field(5) < 60 && field(6) < 60 && field(7) <= 14 && field(8) < 60;
    // The text is returned as written (trimmed), not normalised.
    return exists ? std::string(trimmed) : std::string();
}

std::string DescriptionWithStart(std::string_view description, std::string_view start) {
    std::string suffix;
    // A description that already names this start (a file this program
    // wrote from an imported sample) keeps its one mention.
    if (!start.empty() && MeasurementStartOfComment(description) != start) {
        // For description "Soil" and start S this gives "Soil, started S"; for an empty
        // description it gives "started S".
        suffix = (description.empty() ? "started " : ", started ") + std::string(start);
    }
    // The description is cut to the bytes left after the suffix. When the suffix alone fills
    // MaxCommentLength, the description is dropped entirely.
    const std::size_t room =
        suffix.size() < MaxCommentLength ? MaxCommentLength - suffix.size() : 0;
    return std::string(description.substr(0, room)) + suffix;
}

std::string MeasurementStartOfComment(std::string_view comment) {
    constexpr std::string_view marker = "started ";
    // Only the last "started " counts. If the text after it is not a valid start, the result is
    // empty and earlier mentions are not tried.
    const std::size_t at = comment.rfind(marker);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = comment.substr(at + marker.size());
    // The start runs up to the first blank, comma or semicolon and must then pass
    // MeasurementStartText.
    return MeasurementStartText(rest.substr(0, rest.find_first_of(" ,;")));
}

bool IsExchangeLayout(TTextLayout layout) {
    const TSpectrumFormat* format = FormatOfLayout(layout);
    return format != nullptr && format->Exchange;
}

bool IsAllZero(const TFileCalibration& calibration) {
    // Coefficients are compared exactly with zero, so any nonzero value, however small, counts as
    // a calibration.
    return std::all_of(calibration.begin(), calibration.end(), [](double c) { return c == 0; });
}

QString TextLayoutName(TTextLayout layout) {
    const TSpectrumFormat* format = FormatOfLayout(layout);
    return format ? QString::fromLatin1(format->Name) : QString();
}

TTextLayout DecodeSpectrumText(std::string_view bytes, const QString& name, char decimalSeparator,
                               TCalSpectrum& spectrum, TFileCalibration& calibration,
                               bool complete) {
    FormatSupport::TTextDecoder in(bytes, name, decimalSeparator, complete);
    TCalSpectrum s = spectrum;
    TFileCalibration cal = calibration;
    TFormatInput input{.In = in,
                       .Examined = in.NextOrEmpty(),
                       .AfterInfo = false,
                       .Bytes = bytes,
                       .Name = name,
                       .Complete = complete};
    if (input.Examined == "[INFO]") {
        // A family named on line 2.
        input.Examined = in.NextOrEmpty();
        input.AfterInfo = true;
    }
    // Rows are tried in table order and the first reader that accepts decides the layout. Rows
    // without a reader are skipped.
    for (const TSpectrumFormat* format : SpectrumFormats()) {
        if (format->TryRead && format->TryRead(input, s, cal)) {
            spectrum = s;
            calibration = cal;
            return format->Layout;
        }
    }
    return TTextLayout::Unrecognised;
}

TTextLayout ReadSpectrumTextFile(const QString& path, char decimalSeparator, TCalSpectrum& spectrum,
                                 TFileCalibration& calibration) {
    // Directories, devices and pipes are not spectrum text files.
    if (!QFileInfo(path).isFile()) {
        return TTextLayout::Unrecognised;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return TTextLayout::Unrecognised;
    }
    // One byte beyond the limit is requested so that a longer file can be told from one of exactly
    // MaxSpectrumTextBytes.
    QByteArray bytes = file.read(MaxSpectrumTextBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        return TTextLayout::Unrecognised;
    }
    file.close();
    // A truncated file is still offered to the readers. Only one that needs a line past the cut
    // throws.
    const bool complete = bytes.size() <= MaxSpectrumTextBytes;
    if (!complete) {
        bytes.truncate(MaxSpectrumTextBytes);
    }
    return DecodeSpectrumText(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        QDir::toNativeSeparators(path), decimalSeparator, spectrum, calibration, complete);
}

TFileDialogOptions SpectrumTextOpenDialog() {
    // One filter matches every file, since the layout is found from the contents, not from the
    // extension.
    return {QStringLiteral(QT_TRANSLATE_NOOP("FileDialogs", "All spectrum text files (*.*)|*.*")),
            {},
            {}};
}
