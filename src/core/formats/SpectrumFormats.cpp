#include "core/formats/SpectrumFormats.h"

#include <array>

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
const std::array<const TSpectrumFormat*, 7> Formats = {
    &ZemaFormat, &VintravaFormat, &HeliomatFormat, &SpaFormat, &SpeFormat, &N42Format, &CsvFormat,
};

} // namespace

std::span<const TSpectrumFormat* const> SpectrumFormats() {
    return Formats;
}

const TSpectrumFormat* FormatOfLayout(TTextLayout layout) {
    for (const TSpectrumFormat* f : Formats) {
        if (f->TryRead && f->Layout == layout) {
            return f;
        }
    }
    return nullptr;
}

const TSpectrumFormat* FormatOfExport(TExportFormat format) {
    for (const TSpectrumFormat* f : Formats) {
        if (f->Export == format) {
            return f;
        }
    }
    return nullptr;
}
