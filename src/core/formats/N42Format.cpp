// N42-2012 spectrum files (XML, namespace http://physics.nist.gov/N42/2011/N42),
// read and written as the N42.42 schema has them.
#include "core/Version.h"
#include "core/formats/FormatSupport.h"
#include "core/formats/SpectrumFormats.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>
#include <optional>

namespace {

using namespace FormatSupport;

// Elements of an N42 file nested deeper than this are refused.
constexpr int MaxN42Depth = 64;

// Reads an N42-2012 file: the first RadMeasurement whose class is
// "Foreground" (else the first one), its first Spectrum, that spectrum's
// live time and the EnergyCalibration it names.
class TN42Reader {
public:
    TN42Reader(std::string_view bytes, const QString& name, bool complete)
        : Bytes(bytes), Name(name), Complete(complete) {}

    // The XML reader takes most of its time over the counts. When the first
    // ChannelData holds nothing but digits and blanks, it is given a copy of
    // the file in which that text is cut down to its line ends (the line
    // numbers stay) and the counts are read from the file itself. Should the
    // reader not come to that text as a ChannelData element's whole content,
    // the file is read again as it is.
    void Read(TCalSpectrum& s, TFileCalibration& cal) {
        Plain = FindPlainChannelData(Bytes);
        if (Plain) {
            const TCalSpectrum given = s;
            bool done = false;
            try {
                Xml.addData(WithoutPlainCounts(*Plain));
                ReadDocument(s, cal);
                done = PlainRead;
            } catch (const TPlainCountsMissed&) {
            } catch (const EConversionError&) {
                if (PlainRead) {
                    throw;
                }
            }
            if (done) {
                return;
            }
            s = given;
            Plain.reset();
            PlainRead = false;
            Xml.clear();
        }
        Xml.addData(QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
        ReadDocument(s, cal);
    }

    void ReadDocument(TCalSpectrum& s, TFileCalibration& cal) {
        StartForeignSpectrum(s);
        std::map<QString, TN42Calibration> calibrations;
        int measurements = 0;
        int chosen = 0;
        bool chosenForeground = false;
        QString reference;
        QString start;
        QString measurementId;
        bool haveSpectrum = false;
        // Path of open elements, local names only.
        std::vector<QString> path;
        int current = 0; // the RadMeasurement being read, from 1
        bool currentForeground = false;
        std::optional<TCalSpectrum> candidate;
        QString candidateReference;
        QString candidateStart;
        QString candidateRemark;
        QString candidateId;
        double candidateReal = -1;
        bool candidateRealStandsIn = false; // our remark says it is the live time
        QString remark;
        std::int32_t serial = -1;
        bool spectrumDone = false;
        while (!Xml.atEnd()) {
            const QXmlStreamReader::TokenType token = Xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                path.push_back(Xml.name().toString());
                if (path.size() > MaxN42Depth) {
                    throw Error(
                        QCoreApplication::translate("Files", "elements nested more than %1 deep")
                            .arg(MaxN42Depth));
                }
                const QString& element = path.back();
                if (path.size() == 1 && element != QLatin1String("RadInstrumentData")) {
                    throw Error(QCoreApplication::translate(
                        "Files", "the root element is not RadInstrumentData"));
                }
                if (element == QLatin1String("RadMeasurement") && path.size() == 2) {
                    current = ++measurements;
                    if (chosenForeground) {
                        // The choice is made: later measurements are only counted.
                        Xml.skipCurrentElement();
                        path.pop_back();
                        continue;
                    }
                    currentForeground = false;
                    spectrumDone = false;
                    candidate.reset();
                    candidateReference.clear();
                    candidateStart.clear();
                    candidateRemark.clear();
                    candidateReal = -1;
                    candidateRealStandsIn = false;
                    candidateId = Xml.attributes().value(QLatin1String("id")).toString();
                } else if (element == QLatin1String("RadInstrumentIdentifier") &&
                           path.size() == 3 &&
                           path[1] == QLatin1String("RadInstrumentInformation")) {
                    serial = WordNumber(Xml.readElementText().toStdString());
                    path.pop_back();
                } else if (element == QLatin1String("EnergyCalibration") && path.size() == 2) {
                    const QString id = Xml.attributes().value(QLatin1String("id")).toString();
                    calibrations[id] = ReadCalibration();
                    path.pop_back();
                } else if (current != 0 && path.size() == 3 &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           element == QLatin1String("MeasurementClassCode")) {
                    currentForeground =
                        Xml.readElementText().trimmed() == QLatin1String("Foreground");
                    path.pop_back();
                } else if (current != 0 && path.size() == 3 &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           element == QLatin1String("StartDateTime")) {
                    candidateStart = Xml.readElementText().trimmed();
                    path.pop_back();
                } else if (current != 0 && path.size() == 3 &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           element == QLatin1String("RealTimeDuration")) {
                    candidateReal = Duration(Xml.readElementText());
                    path.pop_back();
                } else if (current != 0 && path.size() == 3 &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           element == QLatin1String("Remark")) {
                    candidateRealStandsIn =
                        candidateRealStandsIn ||
                        Xml.readElementText().trimmed().startsWith(
                            QLatin1String(N42RealTimeStandIn.data(),
                                          static_cast<qsizetype>(N42RealTimeStandIn.size())));
                    path.pop_back();
                } else if (current != 0 && path.size() == 3 &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           element == QLatin1String("Spectrum") && !spectrumDone) {
                    if (chosen != 0 && !currentForeground) {
                        // A measurement that cannot replace the one chosen.
                        Xml.skipCurrentElement();
                        path.pop_back();
                        continue;
                    }
                    candidate.emplace();
                    candidate->Size = 0;
                    candidateReference = Xml.attributes()
                                             .value(QLatin1String("energyCalibrationReference"))
                                             .toString();
                } else if (candidate && path.size() == 4 && !spectrumDone &&
                           path[1] == QLatin1String("RadMeasurement") &&
                           path[2] == QLatin1String("Spectrum")) {
                    if (element == QLatin1String("Remark") && candidateRemark.isEmpty()) {
                        candidateRemark = Xml.readElementText().simplified();
                        path.pop_back();
                    } else if (element == QLatin1String("LiveTimeDuration")) {
                        candidate->LiveTime = Duration(Xml.readElementText());
                        candidate->LifeTime =
                            static_cast<std::int32_t>(std::lround(candidate->LiveTime));
                        path.pop_back();
                    } else if (element == QLatin1String("ChannelData")) {
                        const bool zeroes =
                            Xml.attributes().value(QLatin1String("compressionCode")).trimmed() ==
                            QLatin1String("CountedZeroes");
                        ReadChannelData(zeroes, *candidate);
                        haveSpectrum = true;
                        path.pop_back();
                    }
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (!path.empty()) {
                    if (path.size() == 3 && path.back() == QLatin1String("Spectrum") &&
                        path[1] == QLatin1String("RadMeasurement")) {
                        spectrumDone = true;
                    }
                    if (path.size() == 2 && path.back() == QLatin1String("RadMeasurement") &&
                        candidate && spectrumDone &&
                        (chosen == 0 || (!chosenForeground && currentForeground))) {
                        chosen = current;
                        chosenForeground = currentForeground;
                        s.Channels = candidate->Channels;
                        s.Size = candidate->Size;
                        s.Dropped = candidate->Dropped;
                        s.LifeTime = candidate->LifeTime;
                        s.LiveTime = candidate->LiveTime;
                        s.RealTime = candidateRealStandsIn ? -1 : candidateReal;
                        reference = candidateReference;
                        start = candidateStart;
                        remark = candidateRemark;
                        measurementId = candidateId;
                    }
                    path.pop_back();
                }
            }
        }
        if (Xml.hasError()) {
            if (!Complete && Xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                throw EConversionError(
                    QCoreApplication::translate(
                        "Files", "%1: the spectrum runs on beyond the first %2 MiB, more than a "
                                 "spectrum file can hold")
                        .arg(Name)
                        .arg(MaxSpectrumTextBytes / (1024 * 1024)));
            }
            throw Error(Xml.errorString());
        }
        if (!haveSpectrum || chosen == 0) {
            throw Error(QCoreApplication::translate("Files", "no measurement with a spectrum"));
        }
        const auto found = calibrations.find(reference);
        cal = found != calibrations.end() ? found->second.Coefficients : TFileCalibration{};
        if (found != calibrations.end() && IsAllZero(cal)) {
            s.EnergyBoundaries = found->second.Boundaries;
        }
        if (start ==
            QLatin1String(N42UnknownStart.data(), static_cast<qsizetype>(N42UnknownStart.size()))) {
            start.clear(); // we wrote it for a start the sample did not know
        }
        std::string description =
            "N42 measurement " + std::to_string(chosen) + " of " + std::to_string(measurements);
        if (!measurementId.isEmpty()) {
            description += " (" + measurementId.left(40).toStdString() + ")";
        }
        description += chosenForeground ? ", foreground" : "";
        if (!remark.isEmpty()) {
            description += ": " + TextToAnsi(remark);
        }
        s.Start = MeasurementStartText(start.toStdString());
        if (s.Start.empty() && !start.isEmpty()) {
            description += ", measured " + TextToAnsi(start.left(40));
        }
        s.Description = DescriptionWithStart(description, s.Start);
        s.FileDescription = TextToAnsi(remark);
        s.SerialNumber = serial;
    }

private:
    EConversionError Error(const QString& what) const {
        return EConversionError(
            QStringLiteral("%1, line %2: %3").arg(Name).arg(Xml.lineNumber()).arg(what));
    }

    // What an EnergyCalibration element gives: its CoefficientValues (at
    // most four are used) and its EnergyBoundaryValues (at most
    // MaxChannels + 1 are kept).
    struct TN42Calibration {
        TFileCalibration Coefficients{};
        std::vector<double> Boundaries;
    };

    // Reads an EnergyCalibration element to its end.
    TN42Calibration ReadCalibration() {
        TN42Calibration c;
        int depth = 1;
        while (depth > 0 && !Xml.atEnd()) {
            const QXmlStreamReader::TokenType token = Xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (Xml.name() == QLatin1String("CoefficientValues")) {
                    const std::vector<double> values = Numbers(Xml.readElementText(), 4);
                    std::copy(values.begin(), values.end(), c.Coefficients.begin());
                } else if (Xml.name() == QLatin1String("EnergyBoundaryValues")) {
                    c.Boundaries = Numbers(Xml.readElementText(), MaxChannels + 1);
                } else if (++depth > MaxN42Depth) {
                    throw Error(
                        QCoreApplication::translate("Files", "elements nested more than %1 deep")
                            .arg(MaxN42Depth));
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        return c;
    }

    // The first `limit` numbers of a whitespace-separated list; every word
    // must be a finite number.
    std::vector<double> Numbers(const QString& text, int limit) {
        std::vector<double> values;
        const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& word : words) {
            double v = 0;
            if (!TryParseNumber(word.toStdString(), '.', v) || !std::isfinite(v)) {
                throw Error(QStringLiteral("'%1' is not a valid number").arg(word.left(40)));
            }
            if (values.size() < static_cast<std::size_t>(limit)) {
                values.push_back(v);
            }
        }
        return values;
    }

    // An xs:duration of seconds ("PT3600S", "PT1H0M0.5S"), rounded.
    // A duration "PTnHnMn.nS" in seconds.
    double Duration(const QString& text) {
        const QString t = text.trimmed();
        static const QRegularExpression form(
            QStringLiteral("^PT(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:\\.\\d*)?)S)?$"));
        const QRegularExpressionMatch m = form.match(t);
        if (!m.hasMatch() || t == QLatin1String("PT")) {
            throw Error(QStringLiteral("'%1' is not a duration").arg(t.left(40)));
        }
        const double seconds = m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 +
                               m.captured(3).toDouble();
        if (!(seconds >= 0 && seconds <= std::numeric_limits<std::int32_t>::max())) {
            throw Error(QCoreApplication::translate("Files", "the duration '%1' is out of range")
                            .arg(t.left(40)));
        }
        return seconds;
    }

    // The whitespace-separated counts of a ChannelData element. Plain digits
    // are converted directly; other words (such as "12.0" or "1e3") go
    // through the general conversion and must be whole numbers.
    // `Text` is the element's text as the XML reader gives it (QStringView)
    // or the file's bytes of plain counts (std::string_view).
    template <typename Text> void ReadChannels(Text text, bool countedZeroes, TCalSpectrum& s) {
        using Size = decltype(text.size());
        Size pos = 0;
        const Size size = text.size();
        const auto nextWord = [&](Text& word) {
            while (pos < size && IsXmlSpace(text[pos])) {
                ++pos;
            }
            const Size start = pos;
            while (pos < size && !IsXmlSpace(text[pos])) {
                ++pos;
            }
            word = Part(text, start, pos - start);
            return word.size() != 0;
        };
        const auto wholeNumber = [](Text word, double limit, double& value) {
            if (word.size() <= 15) {
                std::int64_t v = 0;
                bool digits = true;
                for (const auto c : word) {
                    const int digit = DigitOf(c);
                    if (digit < 0) {
                        digits = false;
                        break;
                    }
                    v = v * 10 + digit;
                }
                if (digits) {
                    value = static_cast<double>(v);
                    return value <= limit;
                }
            }
            bool ok = false;
            value = ToDouble(word, ok);
            return ok && value >= 0 && value <= limit && value == std::floor(value);
        };
        std::int64_t channel = 0;
        Text word;
        while (nextWord(word)) {
            double v = 0;
            if (!wholeNumber(word, std::numeric_limits<std::int32_t>::max(), v)) {
                throw Error(QStringLiteral("'%1' is not a count").arg(Shown(word)));
            }
            if (countedZeroes && v == 0) {
                // A zero is followed by the number of zero channels it stands for.
                Text number;
                double n = 0;
                if (!nextWord(number)) {
                    throw Error(
                        QCoreApplication::translate("Files", "a counted zero without its number"));
                }
                if (!wholeNumber(number, 1e9, n)) {
                    throw Error(
                        QStringLiteral("'%1' is not a number of zeroes").arg(Shown(number)));
                }
                const auto zeroes = static_cast<std::int64_t>(n);
                const std::int64_t stored =
                    std::clamp<std::int64_t>(MaxChannels - channel, 0, zeroes);
                for (std::int64_t z = 0; z < stored; ++z) {
                    StoreCount(s, channel++, 0);
                }
                DropChannels(s, zeroes - stored);
                channel += zeroes - stored;
                continue;
            }
            StoreCount(s, channel++, static_cast<std::int32_t>(v));
        }
    }

    static bool IsXmlSpace(QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    }
    static bool IsXmlSpace(char c) { return IsXmlSpaceByte(c); }

    static int DigitOf(QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
    }
    static int DigitOf(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

    static QStringView Part(QStringView text, qsizetype from, qsizetype n) {
        return text.sliced(from, n);
    }
    static std::string_view Part(std::string_view text, std::size_t from, std::size_t n) {
        return text.substr(from, n);
    }

    static double ToDouble(QStringView word, bool& ok) { return word.toDouble(&ok); }
    static double ToDouble(std::string_view word, bool& ok) {
        return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())).toDouble(&ok);
    }

    // A word as an error message shows it.
    static QString Shown(QStringView word) { return word.left(40).toString(); }
    static QString Shown(std::string_view word) {
        const std::string_view shown = word.substr(0, 40);
        return QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
    }

    // Text of a ChannelData element of digits and blanks only, directly
    // followed by an end tag: its bytes, and the position (in UTF-16 units
    // of a UTF-8 file) where the reader stands after the start tag.
    struct TPlainCounts {
        std::size_t Begin = 0;
        std::size_t End = 0;
        qint64 Offset = 0;
    };

    // Thrown when the reader comes to the plain counts otherwise than
    // expected; the file is then read as it is.
    struct TPlainCountsMissed {};

    // The first ChannelData start tag (with or without a prefix) whose text
    // is plain counts of some length; none when the first one has other text.
    static std::optional<TPlainCounts> FindPlainChannelData(std::string_view bytes) {
        constexpr std::string_view name = "ChannelData";
        constexpr std::size_t worthwhile = 256;
        for (std::size_t at = bytes.find(name); at != std::string_view::npos;
             at = bytes.find(name, at + 1)) {
            std::size_t open = at;
            if (open > 0 && bytes[open - 1] == ':') {
                --open;
                while (open > 0 && bytes[open - 1] != '<' && !IsXmlSpaceByte(bytes[open - 1]) &&
                       bytes[open - 1] != '>') {
                    --open;
                }
            }
            const std::size_t after = at + name.size();
            if (open == 0 || bytes[open - 1] != '<' || after >= bytes.size() ||
                (bytes[after] != '>' && !IsXmlSpaceByte(bytes[after]))) {
                continue;
            }
            const std::size_t close = bytes.find('>', after);
            if (close == std::string_view::npos || bytes[close - 1] == '/') {
                continue;
            }
            std::size_t end = close + 1;
            while (end < bytes.size() &&
                   ((bytes[end] >= '0' && bytes[end] <= '9') || IsXmlSpaceByte(bytes[end]))) {
                ++end;
            }
            if (end + 1 >= bytes.size() || bytes[end] != '<' || bytes[end + 1] != '/' ||
                end - (close + 1) < worthwhile) {
                return std::nullopt;
            }
            // The reader does not count a byte order mark.
            qint64 units = 0;
            for (std::size_t i = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; i <= close; ++i) {
                const auto b = static_cast<unsigned char>(bytes[i]);
                units += (b < 0x80 || b > 0xBF ? 1 : 0) + (b >= 0xF0 ? 1 : 0);
            }
            return TPlainCounts{close + 1, end, units};
        }
        return std::nullopt;
    }

    // The file with the plain counts cut down to their line ends.
    QByteArray WithoutPlainCounts(const TPlainCounts& plain) const {
        QByteArray cooked;
        cooked.reserve(static_cast<qsizetype>(Bytes.size() - (plain.End - plain.Begin)) + 64);
        cooked.append(Bytes.data(), static_cast<qsizetype>(plain.Begin));
        for (std::size_t i = plain.Begin; i < plain.End; ++i) {
            if (Bytes[i] == '\n' || Bytes[i] == '\r') {
                cooked.append(Bytes[i]);
            }
        }
        cooked.append(Bytes.data() + plain.End, static_cast<qsizetype>(Bytes.size() - plain.End));
        return cooked;
    }

    // The counts of the ChannelData element whose start the reader has read.
    void ReadChannelData(bool countedZeroes, TCalSpectrum& s) {
        if (Plain && !PlainRead && Xml.characterOffset() == Plain->Offset) {
            Xml.readElementText();
            if (Xml.hasError() || !Xml.isEndElement()) {
                throw TPlainCountsMissed();
            }
            PlainRead = true;
            const std::string_view counts = Bytes.substr(Plain->Begin, Plain->End - Plain->Begin);
            ReadChannels(counts, countedZeroes, s);
            return;
        }
        const QString text = Xml.readElementText();
        ReadChannels(QStringView(text), countedZeroes, s);
    }

    static bool IsXmlSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    std::string_view Bytes;
    QXmlStreamReader Xml;
    QString Name;
    bool Complete;
    std::optional<TPlainCounts> Plain;
    bool PlainRead = false;
};

bool LooksLikeN42(std::string_view firstLine) {
    const std::string_view t =
        Trimmed(firstLine.substr(firstLine.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0));
    return t.substr(0, 5) == "<?xml" || t.substr(0, 18) == "<RadInstrumentData";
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

bool TryReadN42(TFormatInput& input, TCalSpectrum& s, TFileCalibration& cal) {
    if (!LooksLikeN42(input.Examined)) {
        return false;
    }
    TN42Reader(input.Bytes, input.Name, input.Complete).Read(s, cal);
    return true;
}

// The N42-2012 document (namespace http://physics.nist.gov/N42/2011/N42),
// valid against the standard's schema: a name-based UUID of the content
// (the same spectrum gives the same document), the instrument with its
// serial number (left out when unknown or 0) and this program as its
// software version, one detector, one energy calibration and one
// foreground RadMeasurement with the counts of channels 0 on and the
// description as the spectrum's Remark. The calibration is EnergyOfChannel
// as its three coefficients when it is at most quadratic; otherwise
// EnergyBoundaries (or, without them, the polynomial's energies at the
// channel edges), edges below 0 keV as 0 with a Remark saying so; without
// any it is "0 0 0" with a Remark that the spectrum has no energy
// calibration. The schema requires a real time and a start: without a real
// time above 0 the live time stands in for it (0.001 s when it is 0), and
// an unknown start is written as N42UnknownStart; a Remark of the
// measurement says so.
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

} // namespace

extern const TSpectrumFormat N42Format{
    .Layout = TTextLayout::N42,
    .Name = "N42",
    .Export = TExportFormat::N42,
    .ExportName = "n42",
    .DialogFilter = QT_TRANSLATE_NOOP("FileDialogs", "N42-2012 spectrum (*.n42)|*.n42"),
    .TryRead = TryReadN42,
    .Write = [](const TExchangeSpectrum& x, char) { return N42FileText(x); },
    .WrittenName = "N42-2012",
    .Exchange = true,
    .WritesChannelEdges = true,
    .ToolCaption = QT_TRANSLATE_NOOP("TCalibrationToolForm", "Calibration - N42"),
};
