/*
 * Holds the table of format rows and looks rows up by reading layout, by export format, or as
 * joined lists of names. The table's order decides which reader is tried first and which row a
 * lookup finds. TScopedSpectrumFormat puts an extra row at the front for its own lifetime.
 */
#include "core/formats/SpectrumFormats.h"

#include <QStringList>

#include <algorithm>
#include <vector>

extern const TSpectrumFormat ZemaFormat;
extern const TSpectrumFormat VintravaFormat;
extern const TSpectrumFormat HeliomatFormat;
extern const TSpectrumFormat SpaFormat;
extern const TSpectrumFormat N42Format;
extern const TSpectrumFormat SpeFormat;
extern const TSpectrumFormat CsvFormat;

namespace {

// One row per format. Recognition tries the readers in this order (the first
// lines of SPE and N42 files exclude each other); CSV, which takes almost
// any text of numbers, comes last. The export dialog offers the writers in
// this order, SPA first.
std::vector<const TSpectrumFormat*>& Formats() {
    // The table is mutable so that TScopedSpectrumFormat can insert and remove rows.
    static std::vector<const TSpectrumFormat*> formats = {
        &ZemaFormat, &VintravaFormat, &HeliomatFormat, &SpaFormat,
        &SpeFormat,  &N42Format,      &CsvFormat,
    };
    return formats;
}

} // namespace

std::span<const TSpectrumFormat* const> SpectrumFormats() {
    return Formats();
}

// Rows without a reader are skipped, so SPA, which shares the Unrecognised layout, is never
// returned here.
const TSpectrumFormat* FormatOfLayout(TTextLayout layout) {
    for (const TSpectrumFormat* f : Formats()) {
        if (f->TryRead && f->Layout == layout) {
            return f;
        }
    }
    return nullptr;
}

// The first matching row wins, so a scoped row at the front shadows the built-in row of the same
// export.
const TSpectrumFormat* FormatOfExport(TExportFormat format) {
    for (const TSpectrumFormat* f : Formats()) {
        if (f->Export == format) {
            return f;
        }
    }
    return nullptr;
}

// With lastJoin " or " and the names ZEMA, SPE and CSV the result is "ZEMA, SPE or CSV"; one name
// stands alone and none gives an empty string.
QString FormatNames(TFormatList list, QStringView lastJoin) {
    QStringList names;
    for (const TSpectrumFormat* f : Formats()) {
        const bool read = f->TryRead != nullptr;
        const bool written = f->Write != nullptr;
        switch (list) {
        case TFormatList::Read:
            if (read) {
                names << QString::fromLatin1(f->Name);
            }
            break;
        case TFormatList::Written:
            if (written) {
                names << QString::fromLatin1(f->Name);
            }
            break;
        case TFormatList::WrittenLong:
            if (written) {
                names << QString::fromLatin1(f->WrittenName ? f->WrittenName : f->Name);
            }
            break;
        case TFormatList::Extensions:
            // For "Spectrum text file (*.SPA)|*.SPA" the section after the bar is "*.SPA", and
            // mid(1) leaves ".SPA".
            if (written) {
                // "text (*.ext)|*.ext": the pattern after the bar.
                names << QString::fromLatin1(f->DialogFilter).section(QLatin1Char('|'), 1).mid(1);
            }
            break;
        case TFormatList::OptionNames:
            if (written) {
                names << QString::fromLatin1(f->ExportName);
            }
            break;
        }
    }
    if (names.size() < 2) {
        return names.join(QStringLiteral(", "));
    }
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + lastJoin.toString() + last;
}

TScopedSpectrumFormat::TScopedSpectrumFormat(const TSpectrumFormat& row) : Row(&row) {
    // Inserting at the front makes this row the first one tried by recognition and the first one
    // found by every lookup.
    Formats().insert(Formats().begin(), Row);
}

TScopedSpectrumFormat::~TScopedSpectrumFormat() {
    std::vector<const TSpectrumFormat*>& formats = Formats();
    // Removes the first entry equal to Row, so rows scoped more than once come out in the reverse
    // order of their scopes.
    formats.erase(std::find(formats.begin(), formats.end(), Row));
}
