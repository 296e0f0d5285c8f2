// The table of spectrum file formats that Import, Export, zkcli convert and
// the fuzzer share. Each format lives in one source file of this folder
// (ZemaFormat.cpp, VintravaFormat.cpp, HeliomatFormat.cpp, SpaFormat.cpp,
// SpeFormat.cpp, N42Format.cpp, CsvFormat.cpp) with its reader, its writer
// and the keys it spells, and defines its row here; SpectrumFormats.cpp
// lists the rows in the order in which files are recognised.
#pragma once

#include "core/SpectrumExportFiles.h"
#include "core/SpectrumTextFile.h"
#include "core/formats/FormatSupport.h"

#include <QByteArray>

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
    // written (SPA files are read as HELIOMAT7xx).
    TTextLayout Layout = TTextLayout::Unrecognised;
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
};

// Every format, the readers in the order in which a file is recognised.
std::span<const TSpectrumFormat* const> SpectrumFormats();

// The row of a layout or an export format; nullptr when there is none.
const TSpectrumFormat* FormatOfLayout(TTextLayout layout);
const TSpectrumFormat* FormatOfExport(TExportFormat format);
