// zk_fuzz_seeds: writes the seed corpus of every fuzz entry point, one folder
// per entry point, from the example data and any further text files given.
//
//   zk_fuzz_seeds EXAMPLES-DIR CORPUS-DIR [TEXT-FILE ...]
//
// Sample files, peak lists, the nuclide library and the uncertainty settings
// are taken as they are; the short sample layout, the calibration files and
// the instrument's answers are made from the example samples. The further
// text files become nuclide library seeds.
#include "core/NumberFormat.h"
#include "core/SampleFiles.h"
#include "core/SpectrumExportFiles.h"
#include "core/SpectrumTextFile.h"
#include "instrument/ByteOrder.h"
#include "library/PeakListFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

// mkpath is called for every seed, so a folder is created on first use. QFile truncates an
// existing file, and a write shorter than the data counts as a failure; an empty array gives an
// empty seed file.
bool WriteSeed(const QString& folder, const QString& name, const QByteArray& bytes) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return false;
    }
    QFile file(folder + '/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

// A file that cannot be opened gives an empty array, which callers write as an empty seed without
// reporting anything.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes are the record's in-memory layout in host byte order.
template <typename T> QByteArray RawBytes(const T& record) {
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof(T));
}

// The short layout of a sample: its first 512 channels at most.
QByteArray ShortLayoutOf(const TSampleFile& s) {
    // The zero fill leaves every channel beyond the sample's count, and every gap between the
    // parts, at zero.
    QByteArray b(ShortSampleFileSize, '\0');
    const TSampleParameter parameter = s.Sample.Parameter;
    // A longer spectrum is cut down: a 4096-channel sample keeps only its first
    // ShortLayoutChannels counts.
    const std::uint16_t size = std::min<std::uint16_t>(s.Sample.Spectrum.Size, ShortLayoutChannels);
    const std::uint16_t offset = s.Sample.Spectrum.Offset;
    std::memcpy(b.data(), &parameter, sizeof parameter);
    std::memcpy(b.data() + 19, &size, 2);
    std::memcpy(b.data() + 21, &offset, 2);
    for (int i = 0; i < size; ++i) {
        const float v = s.Sample.Spectrum.Channel[i];
        // Count i goes to byte 23 + 4 i; with 512 channels the last one ends at 23 + 2048 = 2071,
        // where the calibration starts.
        std::memcpy(b.data() + 23 + 4 * i, &v, 4);
    }
    const TDetectorCalibration calibration = s.Calibration;
    const TPeakList peakList = s.PeakList;
    const TResultList results = s.Results;
    std::memcpy(b.data() + 2071, &calibration, sizeof calibration);
    std::memcpy(b.data() + 2115, &peakList, sizeof peakList);
    std::memcpy(b.data() + 2532, &results, sizeof results);
    b[2725] = static_cast<char>(s.CalibrationType);
    return b;
}

// The instrument's answers, in the line's big-endian order.
void PutRecord(TBytes& out, const void* record, std::size_t size,
               std::initializer_list<TWireField> fields, int entries = 1, int entrySize = 0,
               int firstEntry = 0) {
    // Working on a copy leaves the caller's record in host order.
    TBytes bytes(size);
    std::memcpy(bytes.data(), record, size);
    for (int i = 0; i < entries; ++i) {
        // Entry i begins at firstEntry + i * entrySize: for a peak list, entry 2 begins at 1 + 2 *
        // 26 = 53, and its fields at 16, 18 and 22 are swapped from there.
        SwapFields(bytes.data() + firstEntry + i * entrySize, fields);
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void PutCalibration(TBytes& out, const TDetectorCalibration& calibration) {
    // Eleven entries, 4 bytes apart from offset 0, each swapped as a single 4-byte value, cover 44
    // bytes of the calibration.
    PutRecord(out, &calibration, sizeof calibration, {{0, 4}}, 11, 4);
}

void PutPeakList(TBytes& out, const TPeakList& list) {
    // The count is capped at MaxPeaks, so a size larger than the list never moves the swap past
    // the record.
    PutRecord(out, &list, sizeof list, {{16, 2}, {18, 4}, {22, 4}},
              std::min<int>(list.Size, MaxPeaks), 26, 1);
}

void PutParameter(TBytes& out, const TSampleParameter& parameter) {
    // Only the listed multi-byte fields are swapped; the bytes between them are left as they are.
    PutRecord(out, &parameter, sizeof parameter, {{1, 4}, {5, 4}, {9, 4}, {13, 2}, {15, 4}});
}

// The length answer, then the block: size, offset and the counts.
void PutSpectrum(TBytes& out, const TSpectrum& spectrum, int channels) {
    // For a 4096-channel sample cut to 64, the length answer is 4 + 4 * 64 = 260, the size 64,
    // then 64 counts of 4 bytes each.
    const int size = std::min<int>(spectrum.Size, channels);
    std::uint8_t word[4];
    WriteBE16(word, static_cast<std::uint16_t>(4 + 4 * size));
    out.insert(out.end(), word, word + 2);
    WriteBE16(word, static_cast<std::uint16_t>(size));
    out.insert(out.end(), word, word + 2);
    WriteBE16(word, spectrum.Offset);
    out.insert(out.end(), word, word + 2);
    for (int i = 0; i < size; ++i) {
        // Counts are sent as big-endian 32-bit integers, rounded from the stored floats.
        WriteBE32(word, static_cast<std::uint32_t>(std::lround(spectrum.Channel[i])));
        out.insert(out.end(), word, word + 4);
    }
}

void PutResults(TBytes& out, const TResultList& results) {
    // Result entries are 12 bytes from byte 1, with three 4-byte fields swapped in each.
    PutRecord(out, &results, sizeof results, {{0, 4}, {4, 4}, {8, 4}},
              std::min<int>(results.Size, MaxPeaks), 12, 1);
}

// The first byte selects the command function, and the answers follow it as they are.
QByteArray Answers(std::uint8_t command, const TBytes& answers) {
    QByteArray bytes(1, static_cast<char>(command));
    bytes.append(reinterpret_cast<const char*>(answers.data()),
                 static_cast<qsizetype>(answers.size()));
    return bytes;
}

// One seed per command function of the instrument entry point, numbered as
// it numbers them, from one sample whose spectrum is cut to `channels`.
bool WriteInstrumentSeeds(const QString& folder, const QString& stem, const TSampleFile& s,
                          int channels) {
    const TSampleParameter parameter = s.Sample.Parameter;
    TBytes calibration, peakList, param, spectrum, results;
    PutCalibration(calibration, s.Calibration);
    PutPeakList(peakList, s.PeakList);
    PutParameter(param, parameter);
    PutSpectrum(spectrum, s.Sample.Spectrum, channels);
    PutResults(results, s.Results);

    // The full-sample seed is every record in turn: calibration, peak list, parameter, spectrum,
    // results.
    TBytes sample;
    for (const TBytes* part : {&calibration, &peakList, &param, &spectrum, &results}) {
        sample.insert(sample.end(), part->begin(), part->end());
    }
    const TBytes info = {0x04, 0xD2, 2, 5, 1, 0, 3, 5, 19, 12, 1, 21};
    const TBytes count = {0, 0, 0, 6};
    const TBytes config = {0x42, 0xC8, 0, 0, 0, 2, 1, 0, 0, 0xC8, 0x42, 0xFF};
    const TBytes status = {0xAA, 0xAA, 0xAA, 0xFF, 0x55, 0xAA};
    const TBytes acks = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};

    // A seed's index is both its command byte and its file suffix, so this order must stay that of
    // the entry point's functions: seed 0 is the whole sample, seed 5 the spectrum alone.
    const TBytes* seeds[] = {&sample,  &info,  &calibration, &peakList, &param, &spectrum,
                             &results, &count, &config,      &status,   &acks};
    bool ok = true;
    // The &= keeps going after a failed write, so every seed is attempted and any failure still
    // shows in the result.
    for (std::size_t i = 0; i < std::size(seeds); ++i) {
        ok &= WriteSeed(folder, QStringLiteral("%1_%2").arg(stem).arg(i),
                        Answers(static_cast<std::uint8_t>(i), *seeds[i]));
    }
    return ok;
}

// The automatic calibration's input: flags (the sample's calibration, the
// natural lines), the channel count, the calibration and the counts.
QByteArray AutoCalibrationSeed(const TSampleFile& s) {
    // Bit 0 set and bits 1-2 clear means the sample's calibration and the natural lines; bit 3
    // clear gives the fuzzer an offset of 0.
    const std::uint8_t flags = 1;
    const std::uint16_t size = std::min<std::uint16_t>(s.Sample.Spectrum.Size, MaxChannels);
    const TEnergyCalibration ecal = s.Calibration.ECal;
    QByteArray b;
    b.append(static_cast<char>(flags));
    // Values go in host byte order, the same order the fuzzer reads them back with memcpy.
    b.append(reinterpret_cast<const char*>(&size), 2);
    b.append(reinterpret_cast<const char*>(&ecal), sizeof ecal);
    for (int i = 0; i < size; ++i) {
        const float v = s.Sample.Spectrum.Channel[i];
        b.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    return b;
}

} // namespace

int main(int argc, char** argv) {
    // The exit code is 2 for a usage error and 1 when any seed fails.
    if (argc < 3) {
        std::fprintf(stderr, "usage: zk_fuzz_seeds EXAMPLES-DIR CORPUS-DIR [TEXT-FILE ...]\n");
        return 2;
    }
    const QDir examples(QString::fromLocal8Bit(argv[1]));
    const QString corpus = QString::fromLocal8Bit(argv[2]);
    bool ok = true;
    int samples = 0;

    // Files are taken sorted by name, so the first sample that reads correctly is the same on
    // every run.
    for (const QFileInfo& file : examples.entryInfoList({"*.vtb"}, QDir::Files, QDir::Name)) {
        const QByteArray bytes = ReadAll(file.filePath());
        // The raw file becomes a seed before it is parsed, so a sample that fails to read still
        // reaches the corpus.
        ok &= WriteSeed(corpus + "/sample_file", file.fileName(), bytes);
        auto sample = std::make_unique<TSampleFile>();
        QString error;
        // A sample that cannot be read gives no derived seeds and makes the whole run fail.
        if (!ReadSampleFile(file.filePath(), *sample, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            ok = false;
            continue;
        }
        ++samples;
        const QString stem = file.completeBaseName();
        const TDetectorCalibration calibration = sample->Calibration;
        ok &= WriteSeed(corpus + "/sample_file", stem + "_short.vtb", ShortLayoutOf(*sample));
        // The seed is the energy terms followed directly by the width terms, with nothing between
        // them.
        ok &= WriteSeed(corpus + "/ewcal", stem + ".ewcal",
                        RawBytes(calibration.ECal) + RawBytes(calibration.WCal));
        ok &= WriteSeed(corpus + "/rcal", stem + ".rcal", RawBytes(calibration.RCal));
        ok &= WriteSeed(corpus + "/peak_list", stem + ".gpl", EncodePeakList(sample->PeakList));
        TExportExtras energies;
        energies.FirstEnergy = 20;
        energies.LastEnergy = 3000;
        ok &= WriteSeed(corpus + "/spectrum_text", stem + ".SPA",
                        SampleFileText(*sample, energies, TExportFormat::Spa, '.'));
        ok &= WriteSeed(corpus + "/auto_calibration", stem + ".auto", AutoCalibrationSeed(*sample));
        // Short spectra keep the fuzzer fast; the full one shows the longest block.
        ok &= WriteInstrumentSeeds(corpus + "/instrument_answers", stem + "_64", *sample, 64);
        // Only the first sample that reads also gets full-length answers; every sample gets the
        // 64-channel ones.
        if (samples == 1) {
            ok &= WriteInstrumentSeeds(corpus + "/instrument_answers", stem, *sample, MaxChannels);
        }
    }
    // The other two text layouts, small, from the same counts.
    QByteArray zema = "ZEMA\r\n2\r\n3\r\n4\r\nU\t3000.5\r\nADC\t1024 ch\r\nOffset\t0\r\n8\r\n"
                      "C\t1.5\r\nC\t0.75\r\nC\t0.001\r\nC\t0\r\n";
    for (int line = 13; line < 20; ++line) {
        zema += QByteArray::number(line) + "\r\n";
    }
    // The counts go on this same line, each behind a tab, and the line ends only when the seed is
    // written.
    zema += "Date\tLive\tSPECTRUM\r\n21\r\n22\r\nx\t600";
    QByteArray vintrava = "[INFO]\nDevice\tVintrava 2\nLive\t600\n[CHANNELDATA]\n";
    for (int i = 0; i < 64; ++i) {
        // Counts come from (i * 37) % 500: i = 14 gives 518 % 500 = 18.
        const QByteArray count = QByteArray::number((i * 37) % 500);
        zema += "\t" + count;
        vintrava += count + "\n";
    }
    ok &= WriteSeed(corpus + "/spectrum_text", "zema.txt", zema + "\r\n");
    ok &= WriteSeed(corpus + "/spectrum_text", "vintrava.txt", vintrava);
    // SPE, CSV and N42 spectra, small, with a curved calibration and a header.
    QByteArray spe = "$SPEC_ID:\r\nSoil\r\n$DATE_MEA:\r\n05/18/2016 11:55:14\r\n"
                     "$MEAS_TIM:\r\n600 602\r\n$DATA:\r\n0 63\r\n";
    QByteArray csv = "# live time (s),600\n# start,2016-05-18T11:55:14\n"
                     "# energy (keV) of channel,-11.4,3.17,1e-4\n# description,Soil\n"
                     "channel,counts\n";
    for (int i = 0; i < 64; ++i) {
        const QByteArray count = QByteArray::number((i * 37) % 500);
        spe += "   " + count + "\r\n";
        csv += QByteArray::number(i) + "," + count + "\n";
    }
    // The calibration blocks follow the data block.
    spe += "$ENER_FIT:\r\n-11.4 3.17\r\n$MCA_CAL:\r\n3\r\n-1.1E+001 3.1E+000 1.0E-004 keV\r\n";
    ok &= WriteSeed(corpus + "/spectrum_text", "spectrum.spe", spe);
    ok &= WriteSeed(corpus + "/spectrum_text", "spectrum.csv", csv);
    // CSV in every layout the reader takes, from the same counts: with and
    // without header, ',' ';' and tab, decimal point and comma.
    struct TCsvSeed {
        const char* Name;
        const char* Header;
        char Separator;
        char Decimal;
        bool Channel;
        bool Energy;
    };
    constexpr TCsvSeed csvSeeds[] = {
        {"counts.csv", "Counts", ',', '.', false, false},
        {"counts_bare.csv", "", ',', '.', false, false},
        {"channel_counts.csv", "", ',', '.', true, false},
        {"channel_counts_semicolon.csv", "Kanal;Impulse", ';', ',', true, false},
        {"energy_data.csv", "Energy, Data", ',', '.', false, true},
        {"energy_counts_bare.csv", "", ',', '.', false, true},
        {"energy_counts_semicolon.csv", "Energie (keV);Counts", ';', ',', false, true},
        {"energy_counts_tab.csv", "", '\t', ',', false, true},
        {"channel_energy_counts.csv", "Channel,Energy (keV),Counts", ',', '.', true, true},
        {"channel_energy_counts_tab.csv", "", '\t', ',', true, true},
    };
    for (const TCsvSeed& seed : csvSeeds) {
        // An empty header means the file starts directly with data.
        QByteArray text = seed.Header[0] != '\0' ? QByteArray(seed.Header) + "\r\n" : QByteArray();
        for (int i = 0; i < 64; ++i) {
            if (seed.Channel) {
                text += QByteArray::number(i) + seed.Separator;
            }
            if (seed.Energy) {
                text += QByteArray::fromStdString(FormatGeneral(-11.4 + 3.17 * i, seed.Decimal)) +
                        seed.Separator;
            }
            text += QByteArray::number((i * 37) % 500) + "\r\n";
        }
        ok &= WriteSeed(corpus + "/spectrum_text", QString::fromLatin1(seed.Name), text);
    }
    // In CountedZeroes data, "0 3" stands for three zero channels; the counts written after it are
    // 1 + (i * 37) % 500 and never 0, so no further run is read, and the total is 3 + 61 = 64
    // channels.
    QByteArray n42 = "<?xml version=\"1.0\"?>\n<RadInstrumentData "
                     "xmlns=\"http://physics.nist.gov/N42/2011/N42\">\n<EnergyCalibration "
                     "id=\"ec\"><CoefficientValues>-11 3.1 0.0001</CoefficientValues>"
                     "</EnergyCalibration>\n<RadMeasurement id=\"m\"><MeasurementClassCode>"
                     "Foreground</MeasurementClassCode><StartDateTime>2026-12-01T08:00:00Z"
                     "</StartDateTime><Spectrum energyCalibrationReference=\"ec\">"
                     "<Remark>Soil</Remark><LiveTimeDuration>PT600S</LiveTimeDuration>"
                     "<ChannelData "
                     "compressionCode=\"CountedZeroes\">0 3";
    for (int i = 3; i < 64; ++i) {
        n42 += " " + QByteArray::number(1 + (i * 37) % 500);
    }
    n42 += "</ChannelData></Spectrum></RadMeasurement>\n</RadInstrumentData>\n";
    ok &= WriteSeed(corpus + "/spectrum_text", "spectrum.n42", n42);
    // An N42 calibration given as the energies of the 65 channel edges.
    QByteArray edges;
    // Sixty-four channels have 65 edges, j = 0 to 64.
    for (int j = 0; j <= 64; ++j) {
        edges += (j > 0 ? " " : "") +
                 QByteArray::fromStdString(FormatGeneral(-11 + 3.1 * j + 0.0001 * j * j * j, '.'));
    }
    QByteArray n42Edges = n42;
    n42Edges.replace("<CoefficientValues>-11 3.1 0.0001</CoefficientValues>",
                     "<EnergyBoundaryValues units=\"keV\">" + edges + "</EnergyBoundaryValues>");
    ok &= WriteSeed(corpus + "/spectrum_text", "spectrum_edges.n42", n42Edges);
    for (const QFileInfo& file : examples.entryInfoList({"*.gpl"}, QDir::Files, QDir::Name)) {
        ok &= WriteSeed(corpus + "/peak_list", file.fileName(), ReadAll(file.filePath()));
    }
    for (const QFileInfo& file : examples.entryInfoList({"*.usf"}, QDir::Files, QDir::Name)) {
        ok &=
            WriteSeed(corpus + "/uncertainty_settings", file.fileName(), ReadAll(file.filePath()));
    }
    // Library text: '.' or ',' first picks the separator the numbers use.
    for (const QFileInfo& file : examples.entryInfoList({"*.txt"}, QDir::Files, QDir::Name)) {
        const QByteArray text = ReadAll(file.filePath());
        // The comma copy changes every '.' in the text to ',', not only those in numbers.
        ok &= WriteSeed(corpus + "/nuclide_library", file.fileName(), '.' + text);
        ok &= WriteSeed(corpus + "/nuclide_library", file.completeBaseName() + "_comma.txt",
                        ',' + QByteArray(text).replace('.', ','));
    }
    // Every further file becomes a library seed; a file ending in .spe, in any case, becomes a
    // spectrum text seed as well.
    for (int i = 3; i < argc; ++i) {
        const QFileInfo file(QString::fromLocal8Bit(argv[i]));
        ok &=
            WriteSeed(corpus + "/nuclide_library", file.fileName(), '.' + ReadAll(file.filePath()));
        if (file.suffix().compare("spe", Qt::CaseInsensitive) == 0) {
            ok &= WriteSeed(corpus + "/spectrum_text", file.fileName(), ReadAll(file.filePath()));
        }
    }
    // Finding no readable sample counts as a failure, even when every other seed was written.
    if (samples == 0) {
        std::fprintf(stderr, "no example sample in %s\n", argv[1]);
        ok = false;
    }
    return ok ? 0 : 1;
}
