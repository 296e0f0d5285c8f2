/*
 * Reads the tab-separated nuclide library into a fixed-size list and turns entries back into text.
 * ParseNuclideLibrary splits the text into lines and hands each one to ParseLibraryLine.
 * ParseLibraryLine uses NextLibraryField to take the name, energy, probability and optional limit,
 * and lines that fail are skipped without notice. ReadNuclideLibraryFile loads a whole file and
 * parses it. The two text functions format an entry for lists and listings.
 */
#include "library/NuclideLibrary.h"

#include "core/NumberFormat.h"
#include "core/Single.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <string>

std::string_view NextLibraryField(std::string_view& rest, bool* hadTab) {
    const std::size_t tab = rest.find('\t');
    if (hadTab != nullptr) {
        *hadTab = tab != std::string_view::npos;
    }
    if (tab == std::string_view::npos) {
        return rest;
    }
    std::string_view field = rest.substr(0, tab);
    rest.remove_prefix(tab + 1);
    return field;
}

bool ParseLibraryLine(std::string_view line, char decimalSeparator, TPeakEntry& entry) {
    std::string_view rest = line;
    bool tabAfterName = false, tabAfterEnergy = false, tabAfterProbability = false;
    const std::string_view nameField = NextLibraryField(rest, &tabAfterName);
    if (!tabAfterName) {
        return false; // a name alone
    }
    const std::string_view energyField = NextLibraryField(rest, &tabAfterEnergy);
    if (!tabAfterEnergy) {
        return false; // name and energy only: no probability of its own
    }
    // A third field with no tab after it is the last; its text is the rest of the line.
    const std::string_view probabilityField = NextLibraryField(rest, &tabAfterProbability);
    double limit = -1;
    if (tabAfterProbability) {
        // The fourth field ends at the next tab, if there is one; any later fields are ignored.
        limit = ParseNumberOr(NextLibraryField(rest), decimalSeparator, -1);
    }

    // The stored name ends at its first zero byte, so a name is empty when it
    // starts with one.
    std::string_view name = nameField.substr(0, LibraryNameLength);
    // Takes at most LibraryNameLength bytes, then cuts at a zero byte.
    name = name.substr(0, name.find('\0'));
    const double energy = ParseNumberOr(energyField, decimalSeparator, -1);
    const double probability = ParseNumberOr(probabilityField, decimalSeparator, -1);
    const std::int64_t keV = Round(energy);
    // An energy that is not a number reads as -1 and rounds below 0, so it fails here just as
    // 70000 keV does. Cs137, 661.7, 85.1 with no fourth field passes with energy 662 and limit -1.
    if (name.empty() || keV < 0 || keV > 0xFFFF || probability == -1) {
        return false;
    }

    // Built in a zeroed local and copied over entry only on success; the zeroing also pads a short
    // name.
    TPeakEntry parsed{};
    std::memcpy(parsed.Name, name.data(), name.size());
    parsed.Energy = static_cast<std::uint16_t>(keV);
    parsed.Probability = ToSingle(probability);
    parsed.Limit = ToSingle(limit);
    entry = parsed;
    return true;
}

void ParseNuclideLibrary(std::string_view text, char decimalSeparator, TNuclideList& list) {
    list.Size = 0;
    std::string line;
    std::size_t pos = 0;
    // Stops reading once MaxLibraryEntries lines have been accepted; rejected lines do not count
    // toward it.
    while (pos < text.size() && list.Size < MaxLibraryEntries) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        line.clear();
        for (std::size_t i = pos; i < end; ++i) {
            // Every carriage return in the line is removed, not only one before the newline.
            if (text[i] != '\r') {
                line.push_back(text[i]);
            }
        }
        // Moves past the newline; at the end of the text this goes past size and ends the loop.
        pos = end + 1;
        TPeakEntry entry{};
        if (ParseLibraryLine(line, decimalSeparator, entry)) {
            list.Peak[list.Size] = entry;
            ++list.Size;
        }
    }
}

QString ReadNuclideLibraryFile(const QString& path, char decimalSeparator, TNuclideList& list) {
    QFile file(path);
    // On failure list is left unchanged, and the message is not translated.
    if (!file.open(QIODevice::ReadOnly)) {
        return QString("Cannot open library file \"%1\": %2").arg(path, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    // The list is replaced only after the file has been read.
    ParseNuclideLibrary(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                        decimalSeparator, list);
    return {};
}

QString PeakEntryText(const TPeakEntry& entry) {
    return PeakNameToText(entry) + " - (" + QString::number(entry.Energy) + "keV)";
}

QString LibraryListingLine(const TPeakEntry& entry, char decimalSeparator) {
    const float probability = entry.Probability, limit = entry.Limit;
    return PeakNameToText(entry) + "\t" + QString::number(entry.Energy) + "\t" +
           QString::fromStdString(FormatGeneral(probability, decimalSeparator, 7)) + "\t" +
           QString::fromStdString(FormatGeneral(limit, decimalSeparator, 7));
}
