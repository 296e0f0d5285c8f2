/*
 * Lays out and draws one protocol, as a full page or as a small label, with any painter, and
 * renders it to PDF bytes or a file. PrintProtocolPage is the entry point. It derives a frame from
 * the page size, and each block (description, header lines, spectrum, peak tiles, results table,
 * origins, sign-off, footer) takes its rectangle as fractions of that frame. Blocks placed in the
 * gaps between others therefore recompute their neighbours' rectangles and fonts. Font sizes are
 * in device pixels, so the layout scales with the resolution.
 */
#include "printing/PrintProtocol.h"

#include "core/NumberFormat.h"
#include "core/SpectrumTextFile.h"
#include "plots/Plots.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/AtomicWrite.h"

namespace {

// Round to a pixel coordinate; values beyond the int range saturate.
int Px(double x) {
    // Halving the int limits keeps the sum of two such coordinates within int.
    const std::int64_t r = Round(x);
    return static_cast<int>(std::clamp<std::int64_t>(r, std::numeric_limits<int>::min() / 2,
                                                     std::numeric_limits<int>::max() / 2));
}

QRect Span(const TPrintFrame& f, int top, int bottom) {
    // A band of the frame's full width, from top (inclusive) to bottom (exclusive).
    return QRect(f.X0, top, f.W, bottom - top);
}

// Sets the painter's font to the default typeface with a cell height of `height`
// device pixels (at least 1).
void SetFont(QPainter& painter, int height, bool bold, bool italic = false) {
    QFont font;
    font.setBold(bold);
    font.setItalic(italic);
    const int wanted = std::max(1, height);
    font.setPixelSize(wanted);
    // A pixel size sets the em size rather than the line height, so the cell is measured on the
    // target device and the size is scaled once by wanted / cell. For example, wanted 20 with a
    // measured cell of 25 gives pixel size 16.
    const int cell = QFontMetrics(font, painter.device()).height();
    if (cell > 0 && cell != wanted)
        font.setPixelSize(std::max(1, Px(static_cast<double>(wanted) * wanted / cell)));
    painter.setFont(font);
}

int TextHeight(const QPainter& painter) {
    return QFontMetrics(painter.font(), painter.device()).height();
}

int TextWidth(const QPainter& painter, const QString& text) {
    return QFontMetrics(painter.font(), painter.device()).horizontalAdvance(text);
}

// Writes `text` with the top left corner of its cell at (x, y), in black.
void WriteText(QPainter& painter, int x, int y, const QString& text) {
    QPen pen = painter.pen();
    pen.setColor(Qt::black);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    // drawText puts the baseline at the given point, so the ascent is added to place the top of
    // the cell at y.
    const int ascent = QFontMetrics(painter.font(), painter.device()).ascent();
    painter.drawText(QPoint(x, y + ascent), text);
}

// A black outline in the pen width left by the preceding drawing.
void BlackPen(QPainter& painter) {
    QPen pen = painter.pen();
    pen.setColor(Qt::black);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
}

// The outline of `rect` on its own border pixels, so that a block reaching
// the page's edge keeps its right and bottom lines.
void Outline(QPainter& painter, const QRect& rect) {
    BlackPen(painter);
    painter.setBrush(Qt::NoBrush);
    // A rectangle drawn with a 1-pixel pen covers one pixel more than its size in each direction,
    // so shrinking by one keeps the outline inside rect.
    painter.drawRect(QRect(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1));
}

void Dot(QPainter& painter, int index, int x, int y, int size) {
    BlackPen(painter);
    painter.setBrush(PeakColor(index));
    painter.drawEllipse(QRect(x, y, size, size));
    // Clears the brush again so that later outlines are not filled.
    painter.setBrush(Qt::NoBrush);
}

// `text` cut with an ellipsis to at most `width` device pixels in the
// painter's font.
QString Fit(const QPainter& painter, const QString& text, int width) {
    // A negative width is clamped to 0.
    return QFontMetrics(painter.font(), painter.device())
        .elidedText(text, Qt::ElideRight, std::max(0, width));
}

// A thin black line from (x0, y) to (x1, y) for writing on.
void WritingLine(QPainter& painter, int x0, int x1, int y, int width) {
    QPen pen(Qt::black);
    pen.setWidth(std::max(1, width));
    painter.setPen(pen);
    // A line whose end lies at or left of its start is not drawn, so text that fills its space
    // leaves no writing line.
    if (x1 > x0)
        painter.drawLine(x0, y, x1, y);
}

} // namespace

// The measurement start comes from the working copy's comment, converted to Latin-1 for the
// parser. Characters outside Latin-1 do not survive that conversion.
TPrintJob MakePrintJob(const TAnalysisRun& run, const QString& title, char decimalSeparator) {
    TPrintJob job;
    job.ProtocolName = title;
    job.Run = run;
    job.DecimalSeparator = decimalSeparator;
    job.MeasurementStart = QString::fromStdString(
        MeasurementStartOfComment(CommentToText(run.WorkingCopy).toLatin1().toStdString()));
    return job;
}

// A label uses the whole width and at most half of it as height. A page keeps margins of 10% left,
// 5% right and 2.5% top and bottom. For example, a 1000 x 1400 page gives X0 100, Y0 35, W 850 and
// H 1330.
TPrintFrame PrintFrame(bool label, int pw, int ph) {
    if (label)
        return {0, 0, pw, std::min(ph, pw / 2)};
    return {Px(0.1 * pw), Px(0.025 * ph), Px(0.85 * pw), Px(0.95 * ph)};
}

// The description box is the top 13% of the frame on a label and 10% on a page.
QRect HeaderRect(bool label, const TPrintFrame& f) {
    return Span(f, f.Y0, f.Y0 + Px((label ? 0.13 : 0.1) * f.H));
}

// On a page the gap between the description box and the spectrum holds the measurement line and
// the sample line.
QRect SpectrumRect(bool label, const TPrintFrame& f) {
    return label ? Span(f, f.Y0 + Px(0.2 * f.H), f.Y0 + Px(0.45 * f.H))
                 : Span(f, f.Y0 + Px(0.15 * f.H), f.Y0 + Px(0.3 * f.H));
}

// On both layouts the bottom 5% of the frame is left for the footer.
QRect ResultsRect(bool label, const TPrintFrame& f) {
    return label ? Span(f, f.Y0 + Px(0.45 * f.H), f.Y0 + Px(0.95 * f.H))
                 : Span(f, f.Y0 + Px(0.8 * f.H), f.Y0 + Px(0.95 * f.H));
}

// Tiles sit four per row, from 35% of the frame height, within a band of 40%. There are at least
// two rows, so a single row of peaks keeps half-height tiles. An index outside 0..count-1 leaves
// rect unchanged. For example, with count 5 and W 850, the gap is 21, the tile width is (850 - 63)
// / 4 = 196, and index 5 lies in row 1, column 1.
void TileRect(const TPrintFrame& f, int count, int index, QRect& rect) {
    if (index < 0 || index >= count)
        return;
    const int rows = std::max(2, (count - 1) / 4 + 1);
    const int gap = Px(0.025 * f.W);
    const int tw = (f.W - 3 * gap) / 4;
    const int vg = Px(0.05 * f.H);
    const int th = (Px(0.4 * f.H) - (rows - 1) * vg) / rows;
    const int left = f.X0 + (index % 4) * (tw + gap);
    const int top = f.Y0 + Px(0.35 * f.H) + (index / 4) * (th + vg);
    rect = QRect(left, top, tw, th);
}

QString PeakCaption(const TPeakEntry& peak) {
    return PeakNameToText(peak) + QStringLiteral(" (") + QString::number(peak.Energy) +
           QCoreApplication::translate("TPrintProtocol", " keV)");
}

void PrintDescription(QPainter& painter, bool label, const QString& text, const QRect& rect) {
    const int w = rect.width();
    Outline(painter, rect);
    painter.setBackgroundMode(Qt::TransparentMode);

    const int lh = rect.height() / (label ? 2 : 5);
    const int fontHeight = Px(0.9 * lh);
    const int x = rect.left() + Px(0.02 * w);
    int line = 0;
    int lastLine = 1;
    if (!label) {
        SetFont(painter, fontHeight, true);
        WriteText(painter, x, rect.top() + lh - TextHeight(painter),
                  QCoreApplication::translate("TPrintProtocol", "SAMPLE DESCRIPTION"));
        line = 1;
        lastLine = 4;
    }
    SetFont(painter, fontHeight, false);
    const double limit = 0.96 * w;
    QString rest = text;
    for (; line <= lastLine && !rest.isEmpty(); ++line) {
        int take = 0;
        // Measures ever longer prefixes until one is wider than the limit.
        while (take < rest.size() && TextWidth(painter, rest.left(take + 1)) <= limit)
            ++take;
        if (take == 0)
            break; // not even one character fits
        WriteText(painter, x, rect.top() + line * lh, rest.left(take));
        rest.remove(0, take);
    }
}

// Only the weight uses the job's decimal separator. The other values go through QString::number,
// which ignores it.
QString SampleLineText(const TSampleParameter& p, char decimalSeparator) {
    return QCoreApplication::translate("TPrintProtocol", "Zel Korda SN: ") +
           QString::number(p.SerialNumber) +
           QCoreApplication::translate("TPrintProtocol", ", Sample Weight: ") +
           QString::fromStdString(FormatGeneral(p.Weight, decimalSeparator, 4)) +
           QCoreApplication::translate("TPrintProtocol", " kg") +
           QCoreApplication::translate("TPrintProtocol", ", Sample Time: ") +
           QString::number(p.SampleInterval) +
           QCoreApplication::translate("TPrintProtocol", " sec., ID: ") +
           QString::number(p.SampleID);
}

void PrintSampleLine(QPainter& painter, bool label, const TPrintFrame& frame,
                     const TSampleParameter& parameter, int x, int y, char decimalSeparator) {
    // y is the top of the spectrum box, so the bold line sits 1.5 text heights above it.
    SetFont(painter, Px((label ? 0.04 : 0.012) * frame.H), true);
    WriteText(painter, x, y - Px(1.5 * TextHeight(painter)),
              SampleLineText(parameter, decimalSeparator));
}

// Codes 1..5 give fixed messages. Any other code, including the 0 that trapezoid and doublet tiles
// pass, shows the area rounded to whole counts.
QString TileStatusText(int status, const TPeakResult& result) {
    switch (status) {
    case 1:
        return QCoreApplication::translate("TPrintProtocol", "ROI outside spectrum!");
    case 2:
        return QCoreApplication::translate("TPrintProtocol", "No maximum found!");
    case 3:
        return QCoreApplication::translate("TPrintProtocol", "No inflection point found!");
    case 4:
        return QCoreApplication::translate("TPrintProtocol", "Wrong Sigma!");
    case 5:
        return QCoreApplication::translate("TPrintProtocol", "Peak not significant!");
    default:
        return QString::number(Round(result.Area)) +
               QCoreApplication::translate("TPrintProtocol", " counts");
    }
}

// The bold caption ends just above the tile and is followed by a dot in the peak's colour, as tall
// as the text. The status text goes just below the tile in normal weight.
void PrintTileCaption(QPainter& painter, const TPrintFrame& frame, int index,
                      const TPeakEntry& peak, const TPeakResult& result, const QRect& tile,
                      int status) {
    const int pad = Px(0.005 * frame.H);
    const QString caption = PeakCaption(peak);
    SetFont(painter, Px(0.012 * frame.H), true);
    const int height = TextHeight(painter);
    const int top = tile.top() - pad - height;
    WriteText(painter, tile.left(), top, caption);
    Dot(painter, index, tile.left() + TextWidth(painter, caption) + pad, top, height);
    SetFont(painter, Px(0.012 * frame.H), false);
    WriteText(painter, tile.left(), tile.top() + tile.height() + pad,
              TileStatusText(status, result));
}

// The table has eight rows of rect.height() / 8. Peaks 0..7 fill the left pair of columns and
// 8..15 the right pair. On a label d is 0, so there is no dot and the caption starts at the column
// edge. For example, a table 400 high gives rows of 50, a font of 30 and an offset of 10, so peak
// 9 is written at top + 60.
void PrintResultsTable(QPainter& painter, bool label, const TPrintJob& job, const QRect& rect) {
    painter.fillRect(rect, Qt::white);
    Outline(painter, rect);

    const int rh = rect.height() / 8;
    const int fh = Px(0.6 * rh);
    const int d = label ? 0 : Px(0.05 * rect.height());
    const int yo = (rh - fh) / 2;
    const int w = rect.width();
    const int c1 = rect.left() + Px(0.02 * w), c2 = rect.left() + Px(0.23 * w);
    const int c3 = rect.left() + Px(0.52 * w), c4 = rect.left() + Px(0.73 * w);

    for (const TPeakReport& report : job.Run.Peaks) {
        const int i = report.Index;
        const bool left = i < 8;
        const int captionX = left ? c1 : c3;
        const int statementX = left ? c2 : c4;
        const int y = rect.top() + yo + (left ? i : i - 8) * rh;
        if (!label)
            Dot(painter, i, captionX, y + (fh - d) / 2, d);
        const TPeakResult& result = report.Result;
        // A result with Error > 0 is written bold.
        SetFont(painter, fh, result.Error > 0);
        WriteText(painter, captionX + Px(1.5 * d), y,
                  PeakCaption(job.Run.WorkingCopy.PeakList.Peak[i]));
        WriteText(
            painter, statementX, y,
            FormatActivityStatement(job.Run.Uncertainties, label, result, job.DecimalSeparator));
    }
}

QString FooterText(const TPrintJob& job) {
    // A job without a fixed moment uses the time of printing, so repeated prints differ in the
    // footer.
    const QDateTime moment = job.Moment.value_or(QDateTime::currentDateTime());
    const QLocale locale;
    return locale.toString(moment.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(moment.time(), QLocale::LongFormat) +
           QCoreApplication::translate("TPrintProtocol", ", File: ") + job.ProtocolName;
}

void PrintFooter(QPainter& painter, bool label, const TPrintFrame& frame, const TPrintJob& job) {
    SetFont(painter, Px((label ? 0.04 : 0.012) * frame.H), true, true);
    WriteText(painter, frame.X0, frame.Y0 + frame.H - TextHeight(painter), FooterText(job));
}

// The name, when present, comes first, then each address line, all joined by commas.
QString LaboratoryHeaderText(const TLaboratory& laboratory) {
    QStringList parts;
    if (!laboratory.Name.isEmpty())
        parts << laboratory.Name;
    parts << laboratory.Address;
    return parts.join(QStringLiteral(", "));
}

// Only the first 19 characters are parsed, as a date and time without zone. An unparsable start
// gives an empty text, and then no line is printed.
QString MeasurementText(const TPrintJob& job) {
    const QString start = job.MeasurementStart.trimmed();
    const QDateTime moment =
        QDateTime::fromString(start.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!moment.isValid())
        return {};
    // A wall-clock time as the file gave it, with its offset when it had one.
    QString zone = start.mid(19);
    // The rest is kept from its first 'Z', '+' or '-', so ".123+02:00" becomes " +02:00". A rest
    // without any of them is dropped.
    if (const qsizetype at = zone.indexOf(QRegularExpression(QStringLiteral("[Z+-]"))); at >= 0)
        zone = QStringLiteral(" ") + zone.mid(at);
    else
        zone.clear();
    return QCoreApplication::translate("TPrintProtocol", "Measurement started: %1, %2")
        .arg(QLocale().toString(moment.date(), QLocale::ShortFormat),
             moment.time().toString(QStringLiteral("HH:mm:ss")) + zone);
}

QStringList OriginTexts(const TPrintJob& job) {
    // The fourth origin line, when present, is marked with the run's Subtracted flag.
    QStringList lines = job.Run.Origins;
    if (lines.size() >= 4)
        lines[3] += job.Run.Subtracted
                        ? QCoreApplication::translate("TPrintProtocol", " (subtracted)")
                        : QCoreApplication::translate("TPrintProtocol", " (not subtracted)");
    return lines;
}

QString CoverageText(const TPrintJob& job) {
    const TUncertaintySettings& uncertainties = job.Run.Uncertainties;
    // With a valid setup the printed coverage factor is the setup's uFactor. Otherwise the fixed
    // 1.96 is printed, formatted with the same separator.
    if (uncertainties.UncertaintySetupValid) {
        const QString k = QString::fromStdString(
            FormatGeneral(uncertainties.UncertaintySetup.uFactor, job.DecimalSeparator, 3));
        return QCoreApplication::translate(
                   "TPrintProtocol",
                   "Uncertainties after +/- are expanded total uncertainties, coverage factor k = "
                   "%1; \"<\" states a detection limit.")
            .arg(k);
    }
    return QCoreApplication::translate(
               "TPrintProtocol",
               "Uncertainties in parentheses are counting uncertainties only, coverage factor k = "
               "%1; \"<\" states a detection limit.")
        .arg(QString::fromStdString(FormatGeneral(1.96, job.DecimalSeparator, 3)));
}

QString OperatorText(const TPrintJob& job) {
    return QCoreApplication::translate("TPrintProtocol", "Operator: %1")
        .arg(job.Laboratory.Operator);
}

// Prints nothing when both the name and the address are empty. The name is bold and the address is
// in normal weight on the same line, centred vertically in the top margin; the height is capped at
// 0.8 of that margin.
void PrintLaboratoryHeader(QPainter& painter, const TPrintFrame& frame, const TPrintJob& job) {
    const TLaboratory& lab = job.Laboratory;
    if (lab.Name.isEmpty() && lab.Address.isEmpty())
        return;
    // The band above the description box: the top margin of the frame. A
    // line too long for the frame's width is set smaller, down to 0.7 of the
    // height, and then cut.
    int height = std::min(Px(0.012 * frame.H), Px(0.8 * frame.Y0));
    QString address = lab.Address.join(QStringLiteral(", "));
    if (!lab.Name.isEmpty() && !address.isEmpty())
        address.prepend(QStringLiteral(", "));
    // Measures the line as printed. It leaves the painter's font changed, so the font is set again
    // before writing.
    const auto lineWidth = [&](int h) {
        SetFont(painter, h, true);
        const int name = TextWidth(painter, lab.Name);
        SetFont(painter, h, false);
        return name + TextWidth(painter, address);
    };
    // For example, a start height of 20 can drop to 14 at most; the loop stops as soon as the line
    // fits.
    for (const int smallest = Px(0.7 * height); height > smallest && lineWidth(height) > frame.W;)
        --height;
    SetFont(painter, height, true);
    const int y = (frame.Y0 - TextHeight(painter)) / 2;
    int x = frame.X0;
    const int right = frame.X0 + frame.W;
    if (!lab.Name.isEmpty()) {
        const QString name = Fit(painter, lab.Name, right - x);
        WriteText(painter, x, y, name);
        x += TextWidth(painter, name);
    }
    if (!address.isEmpty()) {
        SetFont(painter, height, false);
        const QString fitted = Fit(painter, address, right - x);
        // The address is elided into what the name leaves; an empty result is not written.
        if (!fitted.isEmpty())
            WriteText(painter, x, y, fitted);
    }
}

void PrintMeasurementLine(QPainter& painter, const TPrintFrame& frame, const TPrintJob& job) {
    const QString text = MeasurementText(job);
    if (text.isEmpty())
        return;
    // Between the description box and the sample line above the spectrum.
    SetFont(painter, Px(0.012 * frame.H), false);
    const int height = TextHeight(painter);
    // The sample line is computed with the same font height PrintSampleLine uses on a page, so
    // this gap matches where that line is drawn.
    const int top = HeaderRect(false, frame).bottom() + 1;
    const int sampleLine = SpectrumRect(false, frame).top() - Px(1.5 * height);
    WriteText(painter, frame.X0, top + (sampleLine - top - height) / 2,
              Fit(painter, text, frame.W));
}

void PrintOrigins(QPainter& painter, const TPrintFrame& frame, const TPrintJob& job) {
    const QStringList lines = OriginTexts(job);
    if (lines.isEmpty())
        return;
    // Between the spectrum and the captions above the first row of tiles.
    SetFont(painter, Px(0.012 * frame.H), true);
    // Recomputes the caption top as PrintTileCaption places it above the first row of tiles, using
    // its bold font.
    const int captionTop =
        frame.Y0 + Px(0.35 * frame.H) - Px(0.005 * frame.H) - TextHeight(painter);
    SetFont(painter, Px(0.009 * frame.H), false);
    const int height = TextHeight(painter);
    const int top = SpectrumRect(false, frame).bottom() + 1;
    // Lines alternate between two columns and the count is rounded up, so 5 lines need 3 rows. The
    // spare height is split equally above, between and below the rows.
    const int rows = (static_cast<int>(lines.size()) + 1) / 2;
    const int space = (captionTop - top - rows * height) / (rows + 1);
    const int column = frame.W / 2;
    const int gap = Px(0.02 * frame.W);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const int x = frame.X0 + (i % 2) * column;
        const int y = top + space + (i / 2) * (height + space);
        WriteText(painter, x, y, Fit(painter, lines[i], column - gap));
    }
}

void PrintSignOff(QPainter& painter, const TPrintFrame& frame, const TPrintJob& job) {
    // Between the results table and the footer.
    SetFont(painter, Px(0.012 * frame.H), true, true);
    // The footer's top is measured with the footer's own bold italic font, as PrintFooter writes
    // it.
    const int footerTop = frame.Y0 + frame.H - TextHeight(painter);
    const int top = ResultsRect(false, frame).bottom() + 1;
    SetFont(painter, Px(0.009 * frame.H), false);
    const int small = TextHeight(painter);
    SetFont(painter, Px(0.011 * frame.H), false);
    const int large = TextHeight(painter);
    // The spare height is split into three equal gaps: above the coverage text, between it and the
    // signature line, and below.
    const int space = (footerTop - top - small - large) / 3;

    SetFont(painter, Px(0.009 * frame.H), false);
    WriteText(painter, frame.X0, top + space, Fit(painter, CoverageText(job), frame.W));

    SetFont(painter, Px(0.011 * frame.H), false);
    const int y = top + 2 * space + small;
    // The writing lines run 2 pixels below the text baseline.
    const int baseline = y + QFontMetrics(painter.font(), painter.device()).ascent() + 2;
    const int pen = std::max(1, Px(0.0005 * frame.H));
    const int right = frame.X0 + frame.W;
    const int dateX = frame.X0 + Px(0.42 * frame.W);
    const int signatureX = frame.X0 + Px(0.64 * frame.W);
    const int gap = Px(0.01 * frame.W);

    const QString operatorText = Fit(painter, OperatorText(job), dateX - frame.X0 - 2 * gap);
    WriteText(painter, frame.X0, y, operatorText);
    // Without a stored operator, a line is drawn after the label for writing the name by hand.
    if (job.Laboratory.Operator.isEmpty())
        WritingLine(painter, frame.X0 + TextWidth(painter, operatorText) + gap, dateX - 2 * gap,
                    baseline, pen);
    const QString date = QCoreApplication::translate("TPrintProtocol", "Date:");
    WriteText(painter, dateX, y, date);
    WritingLine(painter, dateX + TextWidth(painter, date) + gap, signatureX - 2 * gap, baseline,
                pen);
    const QString signature = QCoreApplication::translate("TPrintProtocol", "Signature:");
    WriteText(painter, signatureX, y, signature);
    WritingLine(painter, signatureX + TextWidth(painter, signature) + gap, right, baseline, pen);
}

// The 4 x 2 inch sheet matches the 2:1 frame that PrintFrame gives a label.
QPageSize LabelSheet() {
    return QPageSize(QSizeF(4, 2), QPageSize::Inch, QStringLiteral("Label 4 x 2 in"),
                     QPageSize::ExactMatch);
}

// Accepts "A4" and "Letter" in any case, or "<width>x<height>mm" with the 'x' in any case and each
// side from 5 to 1000 mm, parsed with the given decimal separator. Anything else gives no size.
// For example, "100x50mm" gives a 100 by 50 mm sheet, while "100x50x2mm" fails on the side count.
std::optional<QPageSize> SheetFromText(const QString& text, char decimalSeparator) {
    if (text.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::A4);
    if (text.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::Letter);
    if (!text.endsWith(QLatin1String("mm"), Qt::CaseInsensitive))
        return std::nullopt;
    const QStringList sides =
        text.chopped(2).split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (sides.size() != 2)
        return std::nullopt;
    double mm[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // The range test also turns away a NaN.
        if (!TryParseNumber(sides[i].toStdString(), decimalSeparator, mm[i]) ||
            !(mm[i] >= 5 && mm[i] <= 1000))
            return std::nullopt;
    }
    return QPageSize(QSizeF(mm[0], mm[1]), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// Returns false and draws nothing for an invalid sample or an empty page. Blocks that only a page
// carries are skipped on a label.
bool PrintProtocolPage(QPainter& painter, const QRect& page, const TPrintJob& job, bool label) {
    const TSampleFile& sample = job.Run.WorkingCopy;
    if (!IsTrue(sample.Valid) || page.width() <= 0 || page.height() <= 0)
        return false;
    painter.save();
    painter.setClipRect(page);
    // Translating puts the origin at the page's top left, so the frame depends on the page size
    // alone. save and restore undo the clip and the translation.
    painter.translate(page.topLeft());
    const TPrintFrame frame = PrintFrame(label, page.width(), page.height());

    PrintDescription(painter, label, CommentToText(sample), HeaderRect(label, frame));
    if (!label) {
        PrintLaboratoryHeader(painter, frame, job);
        PrintMeasurementLine(painter, frame, job);
    }
    const QRect spectrum = SpectrumRect(label, frame);
    // Always drawn in log view with marker mode 1, so each marker takes its peak's colour,
    // matching the dots of the tiles and the table.
    DrawSpectrumPlot(sample, 0, 1, true, spectrum, painter);
    PrintSampleLine(painter, label, frame, sample.Sample.Parameter, spectrum.left(), spectrum.top(),
                    job.DecimalSeparator);

    if (!label) {
        const int count = static_cast<int>(job.Run.Peaks.size());
        QRect tile;
        for (const TPeakReport& report : job.Run.Peaks) {
            const int i = report.Index;
            // The tile is placed by the peak's index, not by its position in the list.
            TileRect(frame, count, i, tile);
            const TPeakEntry& peak = sample.PeakList.Peak[i];
            switch (report.Source) {
            case TResultSource::Trapezoid:
                DrawTrapezoidPlot(sample.Sample.Spectrum, report.Trapezoid, painter, tile);
                PrintTileCaption(painter, frame, i, peak, report.Result, tile, 0);
                break;
            case TResultSource::Doublet:
                DrawDoubletPlot(sample.Sample.Spectrum, report.Doublet, painter, tile);
                PrintTileCaption(painter, frame, i, peak, report.Result, tile, 0);
                break;
            case TResultSource::Roi: {
                // An evaluation that stopped before extracting a ROI has no
                // points, so its tile is the crossed frame "No valid ROI".
                const TRoiEvaluation& roi = report.Roi;
                DrawRoiPlot(roi.Extract, roi.Smoothed, roi.SecondDerivative, tile, painter,
                            roi.SigmaFound, roi.ExpectedWidth, roi.CentreOffset, peak,
                            roi.HasRoi ? roi.Count : 0);
                // roi.Code selects the status text, while trapezoid and doublet tiles pass 0 and
                // so show the area.
                PrintTileCaption(painter, frame, i, peak, report.Result, tile, roi.Code);
                break;
            }
            }
        }
    }
    PrintResultsTable(painter, label, job, ResultsRect(label, frame));
    if (!label) {
        PrintOrigins(painter, frame, job);
        PrintSignOff(painter, frame, job);
    }
    PrintFooter(painter, label, frame, job);
    painter.restore();
    return true;
}

// Returns an empty array for an invalid sample. Zero margins let the page rectangle cover the
// whole sheet; PrintFrame adds its own margins.
QByteArray PrintToPdfBytes(const TPrintJob& job, bool label, int dpi, const QPageSize& pageSize) {
    if (!IsTrue(job.Run.WorkingCopy.Valid))
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        writer.setPageSize(pageSize);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(job.ProtocolName);
        writer.setCreator(QStringLiteral("Zel Korda Works"));
        QPainter painter(&writer);
        PrintProtocolPage(painter, QRect(0, 0, writer.width(), writer.height()), job, label);
        painter.end();
    }
    return buffer.data();
}

bool PrintToPdf(const QString& path, const TPrintJob& job, bool label, int dpi,
                const QPageSize& pageSize, QString& error) {
    // Checked here too, so that an invalid sample reports an error rather than writing an empty
    // file.
    if (!IsTrue(job.Run.WorkingCopy.Valid)) {
        error = QCoreApplication::translate("TPrintProtocol", "The sample is not valid.");
        return false;
    }
    return WriteFileAtomically(path, PrintToPdfBytes(job, label, dpi, pageSize), error,
                               QCoreApplication::translate("TPrintProtocol", "PDF file"));
}
