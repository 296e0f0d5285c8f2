// The table of spectrum file formats that Import, Export, the calibration
// tool, zkcli and the fuzzer share. Each format lives in one source file of
// this folder (ZemaFormat.cpp, VintravaFormat.cpp, HeliomatFormat.cpp,
// SpaFormat.cpp, SpeFormat.cpp, N42Format.cpp, CsvFormat.cpp) with its
// reader, its writer, the keys it spells and its row, a TSpectrumFormat;
// SpectrumFormats.cpp lists the rows in the order in which files are
// recognised. Everything else (the recognition, the dialogs' filters, the
// lists of names in zkcli's help and messages, what an import does with the
// file's calibration, the calibration tool's caption and zoom) is read from
// the rows.
#pragma once

#include "core/SpectrumExportFiles.h"
#include "core/SpectrumTextFile.h"
#include "core/formats/FormatSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// What a reader gets: the file's lines with its first one read (and, after
// a first line "[INFO]", the second: AfterInfo), the line examined, and the
// whole bytes for readers that look at more than lines.
struct TFormatInput {
    FormatSupport::TTextDecoder& In;
    std::string_view Examined;
    bool AfterInfo = false;
    std::string_view Bytes;
    QString Name;
    bool Complete = true;
};

struct TSpectrumFormat {
    // The layout its reader reports; Unrecognised for a format that is only
    // written (SPA files are read as HELIOMAT7xx). Rows have layouts and
    // export formats of their own; a format that no code outside its file
    // names takes the next free number, e.g. TTextLayout{6}.
    TTextLayout Layout = TTextLayout::Unrecognised;
    // As lists of the formats read and written name it ("HELIOMAT7xx").
    const char* Name = "";
    // The export format it writes, its --format name and its filter in the
    // export dialog ("text (*.ext)|*.ext"); empty for a format only read.
    std::optional<TExportFormat> Export;
    const char* ExportName = "";
    const char* DialogFilter = "";
    // Reads the file when it is in this format and returns true; returns
    // false, having read nothing beyond `input.Examined`, when it is not.
    // Errors are EConversionError naming the file and the line.
    bool (*TryRead)(TFormatInput& input, TCalSpectrum& spectrum,
                    TFileCalibration& calibration) = nullptr;
    // The file's bytes for the spectrum; numbers the format writes with the
    // user's separator use `decimalSeparator`.
    QByteArray (*Write)(const TExchangeSpectrum& spectrum, char decimalSeparator) = nullptr;
    // The file of a sample as it is, for a format that writes the record
    // itself rather than what its calibration says (SPA: the rounded
    // energies of the first and last channel of `extras`); nullptr writes
    // Write(ExchangeSpectrumOfSample(sample, extras)).
    QByteArray (*WriteSample)(const TSampleFile& sample, const TExportExtras& extras,
                              char decimalSeparator) = nullptr;
    // The name in the long list of the formats written ("ASCII SPE",
    // "N42-2012"); nullptr: Name.
    const char* WrittenName = nullptr;
    // An exchange layout: its files name their own description, start and
    // instrument, and their calibration gives the energy of the channel (the
    // import turns it around); see IsExchangeLayout.
    bool Exchange = false;
    // A calibration that is not at most quadratic is written as the energies
    // of the channel edges when they are known (N42).
    bool WritesChannelEdges = false;
    // Import of a format whose calibration gives the channel of the energy in
    // its own units: the sample's energy calibration from `calibration`, or
    // the reason (naming the file `name`) why it cannot be. A format with it
    // also gives the sample the default width and efficiency calibrations of
    // an imported spectrum; without it (and not an exchange layout) the
    // sample keeps its calibrations.
    QString (*ImportEnergy)(const TCalSpectrum& spectrum, const TFileCalibration& calibration,
                            const QString& name, TEnergyCalibration& ecal) = nullptr;
    // The calibration tool's caption for a spectrum of this format, marked
    // with QT_TRANSLATE_NOOP("TCalibrationToolForm", ...), and its zoom in
    // pixels per channel; nullptr, or std::nullopt, chooses the zoom by the
    // spectrum's size (TCalibrationTool::ChooseZoom).
    const char* ToolCaption = "";
    std::optional<double> (*ToolZoom)(const TCalSpectrum& spectrum) = nullptr;
};

// Every format, the readers in the order in which a file is recognised.
std::span<const TSpectrumFormat* const> SpectrumFormats();

// The row of a layout or an export format; nullptr when there is none.
const TSpectrumFormat* FormatOfLayout(TTextLayout layout);
const TSpectrumFormat* FormatOfExport(TExportFormat format);

// Lists of the formats in the table's order, for help texts and messages.
enum class TFormatList : std::uint8_t {
    Read,        // "ZEMA, Vintrava, HELIOMAT7xx, SPE, N42, CSV"
    Written,     // "SPA, SPE, N42, CSV"
    WrittenLong, // "SPA, ASCII SPE, N42-2012, CSV"
    Extensions,  // ".SPA, .spe, .n42, .csv" (of the dialog filters)
    OptionNames, // "spa, spe, n42, csv" (--format)
};
// The list joined by ", ", the last two by `lastJoin` instead (" or "; ", "
// joins all alike).
QString FormatNames(TFormatList list, QStringView lastJoin);

// Adds `row` to the table while it lives, tried before every other reader
// and listed first; for tests of what the table drives. Not thread-safe.
class TScopedSpectrumFormat {
public:
    explicit TScopedSpectrumFormat(const TSpectrumFormat& row);
    ~TScopedSpectrumFormat();
    TScopedSpectrumFormat(const TScopedSpectrumFormat&) = delete;
    TScopedSpectrumFormat& operator=(const TScopedSpectrumFormat&) = delete;

private:
    const TSpectrumFormat* Row;
};
