#include "core/SpectrumExportFiles.h"

#include "core/Ansi.h"
#include "core/NumberFormat.h"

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
    return std::clamp<std::int64_t>(rounded, 0, INT_MAX);
}

int WrittenChannels(const TExchangeSpectrum& x) {
    return static_cast<int>(std::min<std::size_t>(x.Counts.size(), MaxChannels));
}

// A time in seconds: "300", "299.5".
std::string Seconds(double value) {
    return FormatGeneral(value, '.');
}

// Coefficients round-trip exactly with 17 significant digits.
std::string Coefficient(double value) {
    return FormatGeneral(value, '.', 17);
}

// The calibration's coefficients up to the last one that is not zero, at
// least two.
int UsedCoefficients(const TFileCalibration& c) {
    int used = static_cast<int>(c.size());
    while (used > 2 && c[static_cast<std::size_t>(used - 1)] == 0) {
        --used;
    }
    return used;
}

// A description's bytes (Windows-1252) on one line: line breaks and other
// control characters as blanks, so a description cannot end a line of the
// file.
std::string OneLine(std::string bytes) {
    for (char& c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return bytes;
}

// The wall-clock part of a start "yyyy-MM-ddTHH:mm:ss..." as SPE writes it:
// "MM/dd/yyyy HH:mm:ss".
std::string SpeDate(const std::string& start) {
    return start.substr(5, 2) + '/' + start.substr(8, 2) + '/' + start.substr(0, 4) + ' ' +
           start.substr(11, 8);
}

// "c0 c1 ..." (SPE, N42) or "c0,c1,..." (CSV): the used coefficients.
std::string CoefficientList(const TFileCalibration& c, char separator) {
    std::string list;
    for (int i = 0; i < UsedCoefficients(c); ++i) {
        if (i > 0) {
            list.push_back(separator);
        }
        list += Coefficient(c[static_cast<std::size_t>(i)]);
    }
    return list;
}

QString ProgramName() {
    return QStringLiteral("Zel Korda Works");
}

QString NilUuidText() {
    return QUuid().toString(QUuid::WithoutBraces);
}

// The name space of the N42 documents' name-based UUIDs.
constexpr QUuid N42DocumentNamespace(0x3c9dfb15, 0xfa98, 0x457c, 0xb9, 0x1f, 0xc4, 0x4a, 0x53, 0xcb,
                                     0xa8, 0xb6);

// An energy in keV in an N42 list: 12 significant digits keep a millionth
// of a keV at the top of the range.
QString N42Energy(double value) {
    return QString::fromStdString(FormatGeneral(value, '.', 12));
}

// The EnergyCalibration element that the spectrum names (see N42FileText).
void WriteN42EnergyCalibration(QXmlStreamWriter& xml, const TExchangeSpectrum& spectrum,
                               int channels) {
    xml.writeStartElement(QStringLiteral("EnergyCalibration"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("EnergyCalibration"));
    const std::optional<TFileCalibration>& c = spectrum.EnergyOfChannel;
    if (c && (*c)[3] == 0) {
        xml.writeTextElement(QStringLiteral("CoefficientValues"),
                             QString::fromStdString(Coefficient((*c)[0]) + ' ' +
                                                    Coefficient((*c)[1]) + ' ' +
                                                    Coefficient((*c)[2])));
    } else if (c || spectrum.EnergyBoundaries.size() == static_cast<std::size_t>(channels) + 1) {
        std::vector<double> edges = spectrum.EnergyBoundaries;
        if (edges.size() != static_cast<std::size_t>(channels) + 1) {
            edges.clear();
            for (int j = 0; j <= channels; ++j) {
                edges.push_back((*c)[0] + j * ((*c)[1] + j * ((*c)[2] + j * (*c)[3])));
            }
        }
        QString list;
        list.reserve(14 * (channels + 1));
        bool clamped = false;
        for (std::size_t j = 0; j < edges.size(); ++j) {
            // The schema allows no negative energies.
            clamped = clamped || edges[j] < 0;
            if (j > 0) {
                list += QLatin1Char(' ');
            }
            list += N42Energy(std::max(edges[j], 0.0));
        }
        if (clamped) {
            xml.writeTextElement(QStringLiteral("Remark"),
                                 QStringLiteral("Channel edges below 0 keV are given as 0 keV."));
        }
        xml.writeStartElement(QStringLiteral("EnergyBoundaryValues"));
        xml.writeAttribute(QStringLiteral("units"), QStringLiteral("keV"));
        xml.writeCharacters(list);
        xml.writeEndElement();
    } else {
        xml.writeTextElement(QStringLiteral("Remark"),
                             QStringLiteral("The spectrum has no energy calibration; all "
                                            "coefficients are 0."));
        xml.writeTextElement(QStringLiteral("CoefficientValues"), QStringLiteral("0 0 0"));
    }
    xml.writeEndElement(); // EnergyCalibration
}

} // namespace

TExchangeSpectrum ExchangeSpectrumOfSample(const TSampleFile& sample, const TExportExtras& extras) {
    const TSampleParameter p = sample.Sample.Parameter;
    TExchangeSpectrum x;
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
    x.Description =
        std::string(reinterpret_cast<const char*>(sample.Comment + 1), sample.Comment[0]);
    x.SerialNumber = p.SerialNumber;
    x.SampleID = p.SampleID;
    x.Weight = static_cast<double>(p.Weight);
    x.Volume = static_cast<double>(p.Volume);
    return x;
}

std::optional<TExportFormat> ExportFormatOfExtension(const QString& path) {
    return ExportFormatOfName(QFileInfo(path).suffix());
}

std::optional<TExportFormat> ExportFormatOfName(const QString& name) {
    const QString n = name.toLower();
    if (n == QLatin1String("spa")) {
        return TExportFormat::Spa;
    }
    if (n == QLatin1String("spe")) {
        return TExportFormat::Spe;
    }
    if (n == QLatin1String("n42")) {
        return TExportFormat::N42;
    }
    if (n == QLatin1String("csv")) {
        return TExportFormat::Csv;
    }
    return std::nullopt;
}

TFileDialogOptions SpectrumExportDialog() {
    TFileDialogOptions options = SpaSaveDialog();
    options.Filter += QStringLiteral("|ASCII SPE spectrum (*.spe)|*.spe"
                                     "|N42-2012 spectrum (*.n42)|*.n42"
                                     "|CSV spectrum (*.csv)|*.csv");
    return options;
}

QByteArray SpeFileText(const TSampleFile& sample, const TExportExtras& extras) {
    return SpeFileText(ExchangeSpectrumOfSample(sample, extras));
}

QByteArray SpeFileText(const TExchangeSpectrum& x) {
    const int channels = WrittenChannels(x);
    std::string text;
    text.reserve(400 + 12 * static_cast<std::size_t>(channels) + MaxCommentLength);
    const auto line = [&text](const std::string& s) {
        text.append(s);
        text.append("\r\n");
    };
    line("$SPEC_ID:");
    line(OneLine(x.Description));
    if (x.SerialNumber || x.SampleID || x.Weight || x.Volume || !x.RealTime) {
        line("$SPEC_REM:");
    }
    if (x.SerialNumber) {
        line("DET# " + std::to_string(*x.SerialNumber));
    }
    if (x.SampleID) {
        line("SAMPLE# " + std::to_string(*x.SampleID));
    }
    if (x.Weight) {
        line("WEIGHT " + FormatGeneral(*x.Weight, '.'));
    }
    if (x.Volume) {
        line("VOLUME " + FormatGeneral(*x.Volume, '.'));
    }
    if (!x.RealTime) {
        // $MEAS_TIM needs a real time; the live time stands in, and the file
        // says so.
        line(std::string(SpeRealTimeStandIn));
    }
    const std::string start = MeasurementStartText(x.Start);
    if (!start.empty()) {
        line("$DATE_MEA:");
        line(SpeDate(start));
    }
    line("$MEAS_TIM:");
    line(Seconds(x.LiveTime) + ' ' + Seconds(x.RealTime.value_or(x.LiveTime)));
    line("$DATA:");
    line("0 " + std::to_string(channels - 1));
    for (int i = 0; i < channels; ++i) {
        line(std::to_string(x.Counts[static_cast<std::size_t>(i)]));
    }
    if (x.EnergyOfChannel) {
        const TFileCalibration& c = *x.EnergyOfChannel;
        line("$ENER_FIT:");
        line(Coefficient(c[0]) + ' ' + Coefficient(c[1]));
        line("$MCA_CAL:");
        const int used = UsedCoefficients(c);
        line(std::to_string(used));
        line(CoefficientList(c, ' ') + " keV");
    }
    line("$ENDRECORD:");
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray N42FileText(const TSampleFile& sample, const TExportExtras& extras) {
    return N42FileText(ExchangeSpectrumOfSample(sample, extras));
}

QByteArray N42FileText(const TExchangeSpectrum& x) {
    const int channels = WrittenChannels(x);
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QStringLiteral("http://physics.nist.gov/N42/2011/N42"));
    xml.writeStartElement(QStringLiteral("RadInstrumentData"));
    // Replaced by the UUID of the finished document below.
    xml.writeAttribute(QStringLiteral("n42DocUUID"), NilUuidText());
    xml.writeTextElement(QStringLiteral("RadInstrumentDataCreatorName"), ProgramName());

    xml.writeStartElement(QStringLiteral("RadInstrumentInformation"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("Instrument"));
    xml.writeTextElement(QStringLiteral("RadInstrumentManufacturerName"),
                         QStringLiteral("Zel Korda"));
    if (x.SerialNumber && *x.SerialNumber != 0) {
        xml.writeTextElement(QStringLiteral("RadInstrumentIdentifier"),
                             QString::number(*x.SerialNumber));
    }
    xml.writeTextElement(QStringLiteral("RadInstrumentModelName"), QStringLiteral("Zel-Korda"));
    xml.writeTextElement(QStringLiteral("RadInstrumentClassCode"),
                         QStringLiteral("Spectroscopic Personal Radiation Detector"));
    xml.writeStartElement(QStringLiteral("RadInstrumentVersion"));
    xml.writeTextElement(QStringLiteral("RadInstrumentComponentName"), QStringLiteral("Software"));
    xml.writeTextElement(QStringLiteral("RadInstrumentComponentVersion"),
                         ProgramName() + QStringLiteral(" " ZK_VERSION));
    xml.writeEndElement(); // RadInstrumentVersion
    xml.writeEndElement(); // RadInstrumentInformation

    xml.writeStartElement(QStringLiteral("RadDetectorInformation"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("Detector"));
    xml.writeTextElement(QStringLiteral("RadDetectorCategoryCode"), QStringLiteral("Gamma"));
    xml.writeTextElement(QStringLiteral("RadDetectorKindCode"), QStringLiteral("NaI"));
    xml.writeEndElement();

    WriteN42EnergyCalibration(xml, x, channels);

    xml.writeStartElement(QStringLiteral("RadMeasurement"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("Foreground"));
    const std::string start = MeasurementStartText(x.Start);
    if (start.empty()) {
        xml.writeTextElement(
            QStringLiteral("Remark"),
            QStringLiteral("The start of the measurement is not recorded; StartDateTime %1 "
                           "stands for it.")
                .arg(QLatin1String(N42UnknownStart.data(),
                                   static_cast<qsizetype>(N42UnknownStart.size()))));
    }
    // Without a real time the live time stands in. A reader must not take it
    // for a measured real time, so the file says what it is.
    const QString live = QStringLiteral("PT%1S").arg(QString::fromStdString(Seconds(x.LiveTime)));
    const bool realKnown = x.RealTime && *x.RealTime > 0;
    const QString real =
        realKnown        ? QStringLiteral("PT%1S").arg(QString::fromStdString(Seconds(*x.RealTime)))
        : x.LiveTime > 0 ? live
                         : QStringLiteral("PT0.001S");
    if (!realKnown) {
        xml.writeTextElement(
            QStringLiteral("Remark"),
            x.LiveTime > 0
                ? QStringLiteral("%1; RealTimeDuration gives the live time.")
                      .arg(QLatin1String(N42RealTimeStandIn.data(),
                                         static_cast<qsizetype>(N42RealTimeStandIn.size())))
                : QStringLiteral("%1 and the live time is 0; RealTimeDuration, "
                                 "which must be positive, gives 0.001 s.")
                      .arg(QLatin1String(N42RealTimeStandIn.data(),
                                         static_cast<qsizetype>(N42RealTimeStandIn.size()))));
    }
    xml.writeTextElement(QStringLiteral("MeasurementClassCode"), QStringLiteral("Foreground"));
    xml.writeTextElement(
        QStringLiteral("StartDateTime"),
        start.empty()
            ? QLatin1String(N42UnknownStart.data(), static_cast<qsizetype>(N42UnknownStart.size()))
            : QString::fromStdString(start));
    xml.writeTextElement(QStringLiteral("RealTimeDuration"), real);
    xml.writeStartElement(QStringLiteral("Spectrum"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("ForegroundSpectrum"));
    xml.writeAttribute(QStringLiteral("radDetectorInformationReference"),
                       QStringLiteral("Detector"));
    xml.writeAttribute(QStringLiteral("energyCalibrationReference"),
                       QStringLiteral("EnergyCalibration"));
    const QString comment = AnsiToText(OneLine(x.Description));
    if (!comment.isEmpty()) {
        xml.writeTextElement(QStringLiteral("Remark"), comment);
    }
    xml.writeTextElement(QStringLiteral("LiveTimeDuration"), live);
    QString counts;
    counts.reserve(8 * channels);
    for (int i = 0; i < channels; ++i) {
        if (i > 0) {
            counts += QLatin1Char(' ');
        }
        counts += QString::number(x.Counts[static_cast<std::size_t>(i)]);
    }
    xml.writeStartElement(QStringLiteral("ChannelData"));
    xml.writeAttribute(QStringLiteral("compressionCode"), QStringLiteral("None"));
    xml.writeCharacters(counts);
    xml.writeEndElement(); // ChannelData
    xml.writeEndElement(); // Spectrum
    xml.writeEndElement(); // RadMeasurement
    xml.writeEndElement(); // RadInstrumentData
    xml.writeEndDocument();

    // The same content gives the same UUID, so an export can be repeated
    // and compared.
    const QByteArray nil = NilUuidText().toLatin1();
    const QByteArray uuid =
        QUuid::createUuidV5(N42DocumentNamespace, bytes).toString(QUuid::WithoutBraces).toLatin1();
    bytes.replace(bytes.indexOf(nil), nil.size(), uuid);
    return bytes;
}

QByteArray CsvSpectrumText(const TSampleFile& sample, const TExportExtras& extras) {
    return CsvSpectrumText(ExchangeSpectrumOfSample(sample, extras));
}

QByteArray CsvSpectrumText(const TExchangeSpectrum& x) {
    const int channels = WrittenChannels(x);
    std::string text;
    text.reserve(400 + 14 * static_cast<std::size_t>(channels) + MaxCommentLength);
    const auto line = [&text](const std::string& s) {
        text.append(s);
        text.append("\r\n");
    };
    line("# live time (s)," + Seconds(x.LiveTime));
    if (x.RealTime) {
        line("# real time (s)," + Seconds(*x.RealTime));
    }
    const std::string start = MeasurementStartText(x.Start);
    if (!start.empty()) {
        line("# start," + start);
    }
    if (x.EnergyOfChannel) {
        line("# energy (keV) of channel," + CoefficientList(*x.EnergyOfChannel, ','));
    }
    if (x.SerialNumber) {
        line("# serial number," + std::to_string(*x.SerialNumber));
    }
    if (x.SampleID) {
        line("# sample ID," + std::to_string(*x.SampleID));
    }
    if (const std::string comment = OneLine(x.Description); !comment.empty()) {
        line("# description," + comment);
    }
    // The energy of each channel's lower edge for spreadsheets and other
    // programs; our reader takes the exact coefficients above.
    text.append("Channel,Energy (keV),Counts\r\n");
    for (int i = 0; i < channels; ++i) {
        text.append(std::to_string(i));
        text.push_back(',');
        if (x.EnergyOfChannel) {
            const TFileCalibration& c = *x.EnergyOfChannel;
            const double ch = i;
            text.append(FormatGeneral(c[0] + ch * (c[1] + ch * (c[2] + ch * c[3])), '.', 10));
        }
        text.push_back(',');
        text.append(std::to_string(x.Counts[static_cast<std::size_t>(i)]));
        text.append("\r\n");
    }
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
