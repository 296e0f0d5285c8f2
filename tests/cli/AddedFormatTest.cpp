// A format added as one row of the format table: while a test row is
// registered, zkcli's --format choices, the export dialog's filters, the
// recognition of files, the conversion and the calibration tool take it up
// with no other change.
#include "calibration/CalibrationTool.h"
#include "cli/TextFileCommands.h"
#include "core/Errors.h"
#include "core/SpectrumExportFiles.h"
#include "core/formats/SpectrumConversion.h"
#include "core/formats/SpectrumFormats.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <set>
#include <string>

namespace {

// FakeLayout and FakeExport are enum values made by cast so that the test row has a layout and an
// export format of its own. The expectations below look the row up by these values, so they must
// stay equal to FakeFormat's Layout and Export.
const TTextLayout FakeLayout = static_cast<TTextLayout>(200);
const TExportFormat FakeExport = static_cast<TExportFormat>(200);

// "FAKE SPECTRUM", then one count per line.
bool TryReadFake(TFormatInput& input, TCalSpectrum& s, TFileCalibration&) {
    // Accepts only input examined before any info part whose examined text is exactly the marker
    // line. Any other input returns false and leaves the spectrum untouched.
    if (input.AfterInfo || input.Examined != "FAKE SPECTRUM") {
        return false;
    }
    // Size restarts at zero and is also the index of the next channel. For "5\n7\n9\n" the counts
    // land in channels 0, 1 and 2 and Size ends at 3. The loop stops after CalChannels counts even
    // if more lines follow.
    s.Size = 0;
    std::string_view line;
    while (s.Size < CalChannels && input.In.Next(line)) {
        s.Channels[static_cast<std::size_t>(s.Size++)] = input.In.Integer(line);
    }
    return true;
}

// Writes the marker line, then one decimal count per line. The decimal-point argument is ignored
// because counts are integers. Counts {5, 7, 9} give exactly "FAKE SPECTRUM\n5\n7\n9\n", which the
// conversion check compares byte for byte.
QByteArray WriteFake(const TExchangeSpectrum& x, char) {
    QByteArray bytes = "FAKE SPECTRUM\n";
    for (const std::int32_t count : x.Counts) {
        bytes += QByteArray::number(count) + '\n';
    }
    return bytes;
}

// Name, ExportName, DialogFilter, WrittenName and ToolCaption are the strings the test later
// expects in the option list, the name lists, the dialog filter and the tool caption. Changing one
// of them needs the matching expectation changed too.
const TSpectrumFormat FakeFormat{
    .Layout = FakeLayout,
    .Name = "FAKE",
    .Export = FakeExport,
    .ExportName = "fake",
    .DialogFilter = "Fake spectrum (*.fake)|*.fake",
    .TryRead = TryReadFake,
    .Write = WriteFake,
    .WrittenName = "FAKE-1",
    .ToolCaption = "Calibration - FAKE",
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // An empty array stands for a file that could not be opened, so a missing output shows up as a
    // failed comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // True only if the file opened and every byte was written; a short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Reduces decoding to its resulting layout. A decode that throws EConversionError is reported as
// Unrecognised, so one call can check both that the row is taken up and that it is gone.
TTextLayout Recognised(const std::string& text) {
    TCalSpectrum s;
    TFileCalibration cal{};
    try {
        return DecodeSpectrumText(text, QStringLiteral("x"), '.', s, cal);
    } catch (const EConversionError&) {
        return TTextLayout::Unrecognised;
    }
}

} // namespace

// Every readable row must have a unique layout other than Unrecognised. Every writable row must
// have an export format, and that format must be unique. A set insert that returns false marks a
// duplicate, and the row's Name is printed with the failure.
TEST(FormatTable, RowsHaveLayoutsAndExportFormatsOfTheirOwn) {
    std::set<int> layouts;
    std::set<int> exports;
    for (const TSpectrumFormat* f : SpectrumFormats()) {
        if (f->TryRead) {
            EXPECT_TRUE(layouts.insert(static_cast<int>(f->Layout)).second) << f->Name;
            EXPECT_NE(f->Layout, TTextLayout::Unrecognised) << f->Name;
        }
        if (f->Write) {
            ASSERT_TRUE(f->Export.has_value()) << f->Name;
            EXPECT_TRUE(exports.insert(static_cast<int>(*f->Export)).second) << f->Name;
        }
    }
}

// The baseline is taken before the test row exists: the option list and the fake text coming out
// Unrecognised show that nothing handles the format without its row.
TEST(FormatTable, AnAddedRowIsChosenOfferedRecognisedAndConverted) {
    const std::string fakeFile = "FAKE SPECTRUM\n5\n7\n9\n";
    const QString choices = FormatOptionChoices();
    EXPECT_EQ(choices, QStringLiteral("spa, spe, n42 or csv"));
    EXPECT_EQ(Recognised(fakeFile), TTextLayout::Unrecognised);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString spe = dir.filePath(QStringLiteral("in.spe"));
    // The conversion source is an ASCII SPE file whose $DATA block holds channels 0 to 2 with
    // counts 5, 7 and 9.
    ASSERT_TRUE(WriteAll(spe, "$SPEC_ID:\r\nsoil\r\n$MEAS_TIM:\r\n60 60\r\n$DATA:\r\n0 2\r\n"
                              "5\r\n7\r\n9\r\n$ENDRECORD:\r\n"));
    {
        // The row stays registered only for this block. After the closing brace, the checks at the
        // end expect the table as it was before.
        const TScopedSpectrumFormat added(FakeFormat);
        // zkcli's --format and the lists of its help and messages.
        EXPECT_EQ(FormatOptionChoices(), QStringLiteral("fake, spa, spe, n42 or csv"));
        EXPECT_EQ(FormatNames(TFormatList::WrittenLong, u" or "),
                  QStringLiteral("FAKE-1, SPA, ASCII SPE, N42-2012 or CSV"));
        EXPECT_EQ(FormatNames(TFormatList::Extensions, u", "),
                  QStringLiteral(".fake, .SPA, .spe, .n42, .csv"));
        EXPECT_EQ(ExportFormatOfName(QStringLiteral("FAKE")), FakeExport);
        EXPECT_EQ(ExportFormatOfExtension(QStringLiteral("/tmp/out.fake")), FakeExport);
        // The export dialog: SPA stays first and the default.
        const TFileDialogOptions dialog = SpectrumExportDialog();
        // The combined filter must begin with the SPA save dialog's own filter plus '|', and the
        // default extension must stay SPA's. This keeps SPA the first and default choice with the
        // added row present.
        EXPECT_TRUE(dialog.Filter.startsWith(SpaSaveDialog().Filter + QLatin1Char('|')));
        EXPECT_TRUE(dialog.Filter.contains(QStringLiteral("|Fake spectrum (*.fake)|*.fake")));
        EXPECT_EQ(dialog.DefaultExtension, SpaSaveDialog().DefaultExtension);
        // Recognition, and a file converted into it and out of it again.
        EXPECT_EQ(Recognised(fakeFile), FakeLayout);
        EXPECT_EQ(TextLayoutName(FakeLayout), QStringLiteral("FAKE"));
        EXPECT_FALSE(IsExchangeLayout(FakeLayout));
        const QString fake = dir.filePath(QStringLiteral("out.fake"));
        // Converts SPE into the fake format: the counts 5, 7 and 9 pass through WriteFake, giving
        // the exact bytes checked next.
        const TConversionResult toFake = ConvertSpectrumFile(spe, fake, '.', FakeExport);
        EXPECT_EQ(toFake.Status, TConversionStatus::Converted)
            << toFake.Messages.join(' ').toStdString();
        EXPECT_EQ(ReadAll(fake), QByteArray("FAKE SPECTRUM\n5\n7\n9\n"));
        const QString csv = dir.filePath(QStringLiteral("back.csv"));
        // Converts back from the fake file to CSV through TryReadFake. Only the end of the CSV is
        // compared: the header followed by one channel,count row per channel with CRLF endings.
        ASSERT_EQ(ConvertSpectrumFile(fake, csv, '.', TExportFormat::Csv).Status,
                  TConversionStatus::Converted);
        EXPECT_TRUE(ReadAll(csv).endsWith("Channel,Counts\r\n0,5\r\n1,7\r\n2,9\r\n"));
        // The calibration tool's caption; the zoom by the spectrum's size.
        TCalibrationTool tool('.');
        // The spectrum size is set before TakeTextSpectrum because the expected zoom afterwards
        // depends on it. The call itself returns the row's ToolCaption for the fake layout.
        tool.Spectrum.Size = 3;
        EXPECT_EQ(tool.TakeTextSpectrum(FakeLayout), QStringLiteral("Calibration - FAKE"));
        EXPECT_EQ(tool.Zoom, 8);
    }
    // Gone with its registration.
    EXPECT_EQ(FormatOptionChoices(), choices);
    EXPECT_EQ(Recognised(fakeFile), TTextLayout::Unrecognised);
    EXPECT_FALSE(SpectrumExportDialog().Filter.contains(QStringLiteral("fake")));
}
