/*
 * Moves the spectrometer configuration between the binary TSpecConfig and the text fields of a
 * dialog, and runs that dialog through an abstract view. RunSpecConfigDialog fills the fields from
 * the config, lets the view edit them, then reads them back. The config is written only when every
 * check passes, so a cancel or invalid input leaves it as it was.
 */
#include "instrument/SpecConfig.h"

#include "core/NumberFormat.h"
#include "core/Single.h"

#include <QCoreApplication>

#include <cstdint>

// Gives, for example, Cs137, 662keV for a peak of 662 keV, with the energy printed as a whole
// number.
QString SpecConfigPeakItem(const TPeakEntry& peak) {
    const std::uint16_t energy = peak.Energy;
    return PeakNameToText(peak) + QStringLiteral(", ") + QString::number(energy) +
           QStringLiteral("keV");
}

void FillSpecConfigFields(const TSpecConfig& config, const TPeakList& peakList,
                          char decimalSeparator, TSpecConfigFields& fields) {
    const float threshold = config.PeakThreshold;
    const std::uint16_t timeToPeak = config.TimeToPeak;
    fields.PeakThreshold = QString::fromStdString(FormatGeneral(threshold, decimalSeparator));
    fields.TimeToPeak = QString::fromStdString(FormatGeneral(timeToPeak, decimalSeparator));
    // Bit 0 of Mode is the background subtraction flag; the other bits are not shown in the
    // dialog.
    fields.SubtractBackground = (config.Mode & 1) != 0;
    fields.PeakItems.clear();
    // Only the first UsablePeaks entries become items, so PeakIndex is checked against the item
    // count rather than the list.
    const int peaks = UsablePeaks(peakList);
    for (int i = 0; i < peaks; ++i) {
        const TPeakEntry peak = peakList.Peak[i];
        fields.PeakItems << SpecConfigPeakItem(peak);
    }
    const int index = config.PeakIndexDL;
    // A stored index outside the items becomes -1, which leaves the combo box without a selection.
    fields.PeakIndex = (index >= 0 && index < fields.PeakItems.size()) ? index : -1;
}

bool ReadSpecConfigFields(const TSpecConfigFields& fields, char decimalSeparator,
                          TSpecConfig& config) {
    std::int64_t threshold = 0;
    // Text that does not parse as an integer reads as 0 and is rejected below.
    if (!TryParseInteger(fields.PeakThreshold.toStdString(), threshold)) {
        threshold = 0;
    }
    std::int64_t timeToPeak = 0;
    if (!TryParseInteger(fields.TimeToPeak.toStdString(), timeToPeak)) {
        timeToPeak = 0;
    }
    // Only the low 16 bits are kept, so 65536 becomes 0 and is rejected, while 65537 becomes 1.
    const auto time16 = static_cast<std::uint16_t>(static_cast<std::uint64_t>(timeToPeak) & 0xFFFF);
    const double limit =
        ParseNumberOr(fields.DetectionLimit.toStdString(), decimalSeparator, 100.0);
    // These checks come before any write, so a false return leaves config untouched.
    if (threshold == 0 || time16 == 0) {
        return false;
    }
    config.PeakThreshold = static_cast<float>(threshold); // an integer, always in range
    config.TimeToPeak = time16;
    config.RequestedDL = ToSingle(limit);
    const std::uint8_t mode = config.Mode;
    // Only bit 0 is replaced; the other mode bits keep their stored values.
    config.Mode = static_cast<std::uint8_t>((mode & ~1u) | (fields.SubtractBackground ? 1u : 0u));
    const bool selected = fields.PeakIndex >= 0 && fields.PeakIndex < fields.PeakItems.size();
    // An index outside the items, including -1 from an empty combo box, is stored as -1.
    config.PeakIndexDL = static_cast<std::int8_t>(selected ? fields.PeakIndex : -1);
    return true;
}

bool RunSpecConfigDialog(TSpecConfigView& view, TPrompt& prompt, const TPeakList& peakList,
                         TSpecConfig& config, TSpecConfigFields& fields, char decimalSeparator) {
    FillSpecConfigFields(config, peakList, decimalSeparator, fields);
    if (!view.Execute(fields)) {
        return false;
    }
    if (!ReadSpecConfigFields(fields, decimalSeparator, config)) {
        prompt.ShowMessage(QCoreApplication::translate("TSpecConfigForm", "Invalid input values"));
        return false;
    }
    return true;
}
