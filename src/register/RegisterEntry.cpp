/*
 * Turns the analysis part of a register version into compact JSON texts and back, and formats
 * laboratory numbers. Each Encode function writes one JSON text, and the matching Decode function
 * reads it back. Invalid JSON, a calibration whose coefficient arrays have the wrong lengths, or a
 * peak list longer than MaxPeaks raises ERegisterError of kind NotARegister, with a translated
 * message that names the damaged record. Peak names pass through the ANSI text conversion in both
 * directions.
 */
#include "register/RegisterEntry.h"

#include "core/Ansi.h"
#include "register/Register.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <string>

// The sequence is padded with zeros to four digits and never cut: year 2026 with sequence 7 gives
// "2026-0007", and with sequence 12345 gives "2026-12345".
QString FormatLaboratoryNumber(int year, int sequence) {
    return QStringLiteral("%1-%2").arg(year).arg(sequence, 4, 10, QLatin1Char('0'));
}

namespace {

QString Compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString Compact(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The record names of the analysis part, for the message of a damaged one.
const char* const CalibrationRecord =
    QT_TRANSLATE_NOOP("TRegister", "The register holds a damaged calibration record.");
const char* const PeakListRecord =
    QT_TRANSLATE_NOOP("TRegister", "The register holds a damaged peak list record.");
const char* const SettingsRecord =
    QT_TRANSLATE_NOOP("TRegister", "The register holds a damaged settings record.");

// The messages are only marked with QT_TRANSLATE_NOOP above, so they are translated here, in the
// "TRegister" context, when the error is thrown.
[[noreturn]] void ThrowDamaged(const char* message) {
    throw ERegisterError(ERegisterError::TKind::NotARegister,
                         QCoreApplication::translate("TRegister", message));
}

// Any JSON syntax error counts as a damaged record of the kind named by `damaged`. A text that
// parses but has the wrong top-level shape is left to the caller, where object() or array() then
// yields an empty value.
QJsonDocument Parse(const QString& text, const char* damaged) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        ThrowDamaged(damaged);
    }
    return document;
}

// Each float widens exactly to a double, so narrowing it back in ReadFloats restores the same
// float value.
QJsonArray Floats(std::initializer_list<float> values) {
    QJsonArray array;
    for (const float v : values) {
        array.append(double(v));
    }
    return array;
}

// Reads `count` numbers of a JSON array into `out`; false if it does not fit.
bool ReadFloats(const QJsonValue& value, float* out, int count) {
    const QJsonArray array = value.toArray();
    if (array.size() != count) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // A text, null or missing element fails the read; `out` may then be partly written, but
        // DecodeCalibrations throws without using it.
        if (!array[i].isDouble()) {
            return false;
        }
        out[i] = static_cast<float>(array[i].toDouble());
    }
    return true;
}

} // namespace

QString EncodeCalibrations(const TAnalysisData& a) {
    const TDetectorCalibration& c = a.Calibration;
    QJsonObject o;
    o[QStringLiteral("energy")] = Floats({c.ECal.C0, c.ECal.C1, c.ECal.C2, c.ECal.C3});
    o[QStringLiteral("width")] = Floats({c.WCal.W0, c.WCal.W1, c.WCal.W2});
    o[QStringLiteral("efficiency")] = Floats({c.RCal.A0, c.RCal.B0, c.RCal.Ecut, c.RCal.m});
    o[QStringLiteral("type")] = a.CalibrationType;
    o[QStringLiteral("energyWidthOrigin")] = a.EnergyWidthOrigin;
    o[QStringLiteral("efficiencyOrigin")] = a.EfficiencyOrigin;
    o[QStringLiteral("peakListOrigin")] = a.PeakListOrigin;
    return Compact(o);
}

// All three coefficient arrays are read into locals before anything is stored, so a damaged record
// throws with `a` untouched. The type and the origins are read leniently: a missing one becomes 0
// or an empty text.
void DecodeCalibrations(const QString& text, TAnalysisData& a) {
    const QJsonObject o = Parse(text, CalibrationRecord).object();
    float e[4], w[3], r[4];
    if (!ReadFloats(o[QStringLiteral("energy")], e, 4) ||
        !ReadFloats(o[QStringLiteral("width")], w, 3) ||
        !ReadFloats(o[QStringLiteral("efficiency")], r, 4)) {
        ThrowDamaged(CalibrationRecord);
    }
    a.Calibration.ECal = {e[0], e[1], e[2], e[3]};
    a.Calibration.WCal = {w[0], w[1], w[2]};
    a.Calibration.RCal = {r[0], r[1], r[2], r[3]};
    a.CalibrationType = o[QStringLiteral("type")].toInt();
    a.EnergyWidthOrigin = o[QStringLiteral("energyWidthOrigin")].toString();
    a.EfficiencyOrigin = o[QStringLiteral("efficiencyOrigin")].toString();
    a.PeakListOrigin = o[QStringLiteral("peakListOrigin")].toString();
}

QString EncodePeakList(const TPeakList& list) {
    QJsonArray array;
    // At most MaxPeaks peaks are written, even when Size is larger. A name is read up to its first
    // NUL or 16 bytes, because a name that fills the whole field carries no terminator.
    for (int i = 0; i < std::min(int(list.Size), MaxPeaks); ++i) {
        const TPeakEntry p = list.Peak[i];
        QJsonObject o;
        o[QStringLiteral("name")] = AnsiToText(std::string_view(p.Name, strnlen(p.Name, 16)));
        o[QStringLiteral("energy")] = int(p.Energy);
        o[QStringLiteral("probability")] = double(p.Probability);
        o[QStringLiteral("limit")] = double(p.Limit);
        array.append(o);
    }
    return Compact(array);
}

TPeakList DecodePeakList(const QString& text) {
    const QJsonArray array = Parse(text, PeakListRecord).array();
    // A list longer than MaxPeaks would not fit Peak and is refused. Within the list, missing
    // fields decode as zero or an empty name.
    if (array.size() > MaxPeaks) {
        ThrowDamaged(PeakListRecord);
    }
    TPeakList list{};
    list.Size = static_cast<std::uint8_t>(array.size());
    for (int i = 0; i < int(array.size()); ++i) {
        const QJsonObject o = array[i].toObject();
        TPeakEntry p{};
        const std::string name = TextToAnsi(o[QStringLiteral("name")].toString());
        // `p` is zero-initialised, so a shorter name stays NUL-terminated. A longer one is cut to
        // the field size, which the bounded length read in EncodePeakList allows for.
        std::memcpy(p.Name, name.data(), std::min<std::size_t>(name.size(), sizeof p.Name));
        // The energy is narrowed to 16 bits without a range check, so 70000 reads back as 4464.
        p.Energy = static_cast<std::uint16_t>(o[QStringLiteral("energy")].toInt());
        p.Probability = static_cast<float>(o[QStringLiteral("probability")].toDouble());
        p.Limit = static_cast<float>(o[QStringLiteral("limit")].toDouble());
        list.Peak[i] = p;
    }
    return list;
}

QString EncodeSettings(const TAnalysisData& a) {
    const TUncertainties& u = a.Uncertainties.UncertaintySetup;
    QJsonObject uncertainties;
    uncertainties[QStringLiteral("valid")] = a.Uncertainties.UncertaintySetupValid;
    uncertainties[QStringLiteral("scale")] = u.uScale;
    uncertainties[QStringLiteral("efficiency")] = u.uEfficiency;
    uncertainties[QStringLiteral("curve")] = u.uCurve;
    uncertainties[QStringLiteral("factor")] = u.uFactor;
    QJsonObject o;
    o[QStringLiteral("backgroundSubtraction")] = a.BackgroundSubtraction;
    o[QStringLiteral("solveDoublets")] = a.SolveDoublets;
    o[QStringLiteral("solveTrapezoid")] = a.SolveTrapezoid;
    o[QStringLiteral("uncertainties")] = uncertainties;
    return Compact(o);
}

// Missing keys read as false and 0.0, so this decoder throws only on invalid JSON, unlike the
// calibration decoder.
void DecodeSettings(const QString& text, TAnalysisData& a) {
    const QJsonObject o = Parse(text, SettingsRecord).object();
    const QJsonObject u = o[QStringLiteral("uncertainties")].toObject();
    a.BackgroundSubtraction = o[QStringLiteral("backgroundSubtraction")].toBool();
    a.SolveDoublets = o[QStringLiteral("solveDoublets")].toBool();
    a.SolveTrapezoid = o[QStringLiteral("solveTrapezoid")].toBool();
    a.Uncertainties.UncertaintySetupValid = u[QStringLiteral("valid")].toBool();
    a.Uncertainties.UncertaintySetup = {
        u[QStringLiteral("scale")].toDouble(), u[QStringLiteral("efficiency")].toDouble(),
        u[QStringLiteral("curve")].toDouble(), u[QStringLiteral("factor")].toDouble()};
}
