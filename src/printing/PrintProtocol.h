// The one-page protocol and label of the current sample, laid out on any
// QPainter (a printer, a PDF writer, an image) whose page is `page`, in the
// page's device pixels. The main window's "Print" and `zkcli print` both draw
// through PrintProtocolPage, so a PDF made from the command line shows what
// the printer prints.
//
// Rectangles follow the convention of the plots: Left = rect.left(), Top =
// rect.top(), Right = Left + rect.width(), Bottom = Top + rect.height(), with
// Right and Bottom exclusive. Rounding is to the nearest integer with halves
// to the even neighbour. Font heights are cell heights (ascent + descent) in
// device pixels, in the painter's default typeface; a text is placed by the
// top left corner of its cell.
#pragma once

#include "analysis/AnalysisRun.h"
#include "core/Laboratory.h"
#include "core/sample_types.h"

#include <QDateTime>
#include <QPageSize>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

// What one print draws; the dialog keeps it from one print command to the
// next. Every number the page states comes from `Run`, the analysis run that
// the main window and zkcli show: its working copy (background subtracted
// when Run.Subtracted) with its spectrum, comment, parameters and peak list,
// each peak's result, ROI evaluation or solver result, the origins list and
// the uncertainty settings. Printing analyses nothing and never changes the
// main window's sample.
struct TPrintJob {
    QString ProtocolName; // the title printed in the footer after "File: "
    TAnalysisRun Run{};
    char DecimalSeparator = '.';
    // The moment the footer states; the current time when none is given.
    std::optional<QDateTime> Moment;
    // What a laboratory signs besides the analysis (protocol only): its name,
    // address and operator, and the start of the measurement as the comment
    // names it ("yyyy-MM-ddTHH:mm:ss", empty when it names none).
    TLaboratory Laboratory;
    QString MeasurementStart;
};

// The job that "Sample" -> "Print protocol" hands to the dialog: `run`, the
// analysis run of the sample as it is now, with `title` and the measurement
// start that the run's working copy names. The laboratory is left empty.
TPrintJob MakePrintJob(const TAnalysisRun& run, const QString& title, char decimalSeparator);

// --- Layout -------------------------------------------------------------------

// The usable area of a page of pw x ph device pixels. The protocol keeps
// margins on every side. The label takes the whole width from the top left
// corner, and at most half as much height (pw div 2): its type is sized
// from the height and needs a sheet at least twice as wide as high, so on a
// taller sheet (A4, Letter) it is laid out in a band at the top.
struct TPrintFrame {
    int X0 = 0, Y0 = 0, W = 0, H = 0;
};
TPrintFrame PrintFrame(bool label, int pw, int ph);

// The blocks of the page, from X0 to X0 + W.
QRect HeaderRect(bool label, const TPrintFrame& frame);
QRect SpectrumRect(bool label, const TPrintFrame& frame);
QRect ResultsRect(bool label, const TPrintFrame& frame);

// The tile of peak `index` among `count` peaks in the protocol frame: four
// per row, at least two rows. For an index outside 0..count-1, `rect` is left
// as it was.
void TileRect(const TPrintFrame& frame, int count, int index, QRect& rect);

// "Cs-137 (662 keV)": the peak's name and its energy in whole keV.
QString PeakCaption(const TPeakEntry& peak);

// --- Drawing steps --------------------------------------------------------------
// Each step draws with `painter` into the frame of a page; none draws outside
// the rectangle or frame it is given.

// The outlined description box with `text` cut anywhere into lines of at most
// 0.96 of the box's width: four lines under the bold title "SAMPLE
// DESCRIPTION" in the protocol, two lines without title on the label.
void PrintDescription(QPainter& painter, bool label, const QString& text, const QRect& rect);

// "Zel Korda SN: ..., Sample Weight: ... kg, Sample Time: ... sec., ID: ..."
// in bold, one and a half text heights above (x, y). The weight has at most
// four significant digits, written with the given decimal separator.
void PrintSampleLine(QPainter& painter, bool label, const TPrintFrame& frame,
                     const TSampleParameter& parameter, int x, int y, char decimalSeparator = '.');
QString SampleLineText(const TSampleParameter& parameter, char decimalSeparator = '.');

// The peak's caption with its coloured dot above the tile and the status line
// below it: the diagnosis of status 1..5, otherwise the rounded area + " counts".
void PrintTileCaption(QPainter& painter, const TPrintFrame& frame, int index,
                      const TPeakEntry& peak, const TPeakResult& result, const QRect& tile,
                      int status);
QString TileStatusText(int status, const TPeakResult& result);

// The table of every peak of the job's run with its activity statement
// (bold for a measured activity): peaks 0..7 in the left half, 8..15 in the
// right; dots in the protocol only, and no uncertainties on the label.
void PrintResultsTable(QPainter& painter, bool label, const TPrintJob& job, const QRect& rect);

// "<short date>, <long time>, File: <title>" in bold italic at the bottom of
// the frame.
void PrintFooter(QPainter& painter, bool label, const TPrintFrame& frame, const TPrintJob& job);
QString FooterText(const TPrintJob& job);

// The lines a laboratory signs, each drawn in space the blocks above leave
// free (the label prints none of them):
// - the laboratory's name (bold) and address lines in one line above the
//   description box, cut with an ellipsis when too long;
// - "Measurement started: <short date>, <long time>" between the description
//   box and the sample line, when the sample's comment names a start;
// - the origins list in two columns between the spectrum and the tile
//   captions, the background's line saying whether it was subtracted;
// - below the results table, the coverage factor of the stated uncertainties
//   and the line "Operator: ...  Date: ____  Signature: ____".
void PrintLaboratoryHeader(QPainter& painter, const TPrintFrame& frame, const TPrintJob& job);
void PrintMeasurementLine(QPainter& painter, const TPrintFrame& frame, const TPrintJob& job);
void PrintOrigins(QPainter& painter, const TPrintFrame& frame, const TPrintJob& job);
void PrintSignOff(QPainter& painter, const TPrintFrame& frame, const TPrintJob& job);

// The texts of those lines. LaboratoryHeaderText is empty without a name or
// address, MeasurementText without a start.
QString LaboratoryHeaderText(const TLaboratory& laboratory);
QString MeasurementText(const TPrintJob& job);
QStringList OriginTexts(const TPrintJob& job);
QString CoverageText(const TPrintJob& job);
QString OperatorText(const TPrintJob& job);

// --- Sheets -------------------------------------------------------------------

// The sheet of a label printed into a PDF when no other page was chosen:
// 4 x 2 inches, landscape.
QPageSize LabelSheet();

// A sheet named by the user: "A4" or "Letter" (in any case), or "WxHmm" with
// width and height in millimetres, each 5 to 1000, written with
// `decimalSeparator` ("62x29mm", "101.6x50.8mm"). Anything else gives
// std::nullopt.
std::optional<QPageSize> SheetFromText(const QString& text, char decimalSeparator = '.');

// --- Whole page -----------------------------------------------------------------

// Draws the protocol (or label) of `job` onto `painter`, whose page spans
// `page` (usually 0,0 to the device's width and height). A job whose run's
// working copy is not valid draws nothing and returns false. The protocol's
// tiles and table and the label's table state the job's analysis run.
bool PrintProtocolPage(QPainter& painter, const QRect& page, const TPrintJob& job, bool label);

// The one-page PDF of `job`: the whole sheet of `pageSize` without margins at
// `dpi` dots per inch (A4 at 600 gives 4960 x 7016 pixels), all text as text.
// The file is replaced atomically: on failure `error` says why, false is
// returned and an earlier file at `path` is left as it was. A job whose
// working copy is not valid writes nothing and gives "The sample is not valid." as error.
bool PrintToPdf(const QString& path, const TPrintJob& job, bool label, int dpi,
                const QPageSize& pageSize, QString& error);

// The same PDF as bytes in memory (empty for a job whose working copy is not
// valid).
QByteArray PrintToPdfBytes(const TPrintJob& job, bool label, int dpi, const QPageSize& pageSize);
