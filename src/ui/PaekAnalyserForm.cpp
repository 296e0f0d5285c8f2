/*
 * Main window of the spectrum analysis program. It lays out a port selector, the sample
 * description, option boxes, three plot areas, the peak list, the result report, the origins list
 * and a comment line, and most actions call the session object and show its TCommandResult through
 * ShowResult. AnalyseSample is the central refresh: it runs the session's analysis with options
 * read from the check boxes and the selected peak, keeps the run in Run for the paint boxes'
 * OnPaint callbacks, and refills the report, origins and ROI legend. Resizing is left to a TGrowth
 * object fed with reference geometries, which FitPortBox adjusts for a long port name. The
 * session's busy callback brackets instrument exchanges with TExchangeBlocker, and its waiting
 * hook lets windows repaint meanwhile.
 */
#include "ui/PaekAnalyserForm.h"
#include "widgets/Controls.h"
#include "widgets/Growth.h"
#include "widgets/WindowStyle.h"

#include "analysis/forms/DoubletSolverForm.h"
#include "analysis/forms/TrapezoidSolverForm.h"
#include "analysis/forms/UncertaintiesForm.h"
#include "calibration/AutoCalibration.h"
#include "calibration/forms/CalibrationToolForm.h"
#include "calibration/forms/EfficiencyForm.h"
#include "core/FileDialogs.h"
#include "core/NumberFormat.h"
#include "core/UserSettings.h"
#include "instrument/SpecConfig.h"
#include "library/PeakListEditor.h"
#include "plots/DrawRunPlot.h"
#include "plots/Plots.h"
#include "ui/ExchangeBlocker.h"
#include "ui/PrinterForm.h"
#include "widgets/PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// QT_TRANSLATE_NOOP only marks the text for translation in the form's context. Each use passes it
// through tr() at run time, so the same constant serves at creation and whenever a run has no
// valid sample.
const char* const InitialDescription = QT_TRANSLATE_NOOP("TPaekAnalyserForm", "Sample description");

// The reference layout of the main window's client area, its smallest size,
// and the port box and sample description at its top left.
constexpr QSize ClientReference(1046, 643);
// The width difference 1046 − 780 = 266 is the width FitPortBox calls shrinkable and shares
// between the port box and the description.
constexpr QSize ClientMinimum(780, 440);
// The port box ends at 8 + 65 = 73 and the description starts at 79, leaving a 6-pixel gap.
// FitPortBox keeps that gap by moving the description's left edge by the port box's widening.
constexpr QRect PortBoxReference(8, 5, 65, 21);
constexpr QRect SampleInfoReference(79, 5, 466, 21);
// The description keeps at least this width for a widened port box.
constexpr int MinDescriptionWidth = 150;

// The spectrum areas show the whole spectrum with axes, its bars filling the
// width of a grown window.
const TSpectrumView WholeSpectrum{.Axes = true, .FillWidth = true};

// Blue and Red map to pure RGB values, and every other enum value is drawn black.
QColor ReportColour(TReportColour c) {
    switch (c) {
    case TReportColour::Blue:
        return QColor(0, 0, 255);
    case TReportColour::Red:
        return QColor(255, 0, 0);
    default:
        return QColor(0, 0, 0);
    }
}

} // namespace

// Emitting before the base class opens the popup lets the connected handler refill the list first,
// so the popup shows the fresh entries.
void TPortComboBox::showPopup() {
    emit DropDown();
    QComboBox::showPopup();
}

// The text's advance and height are handed to the current style. The style adds its frame, arrow
// and margins, which gives the box width that shows `name` whole.
int TPortComboBox::WidthFor(const QString& name) const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize text(fontMetrics().horizontalAdvance(name), fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this).width();
}

QString TPortComboBox::ShownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The label's room: the edit field less the pixel the style keeps on
    // either side.
    const int room =
        style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
            .width() -
        2;
    // ElideMiddle keeps the start and end of a long port name and replaces its middle with an
    // ellipsis.
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, room);
}

void TPortComboBox::paintEvent(QPaintEvent*) {
    // As QComboBox paints itself, with the chosen name shortened to fit.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and arrow are drawn first and the label over them afterwards, so the label is not
    // painted over.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With nothing selected and a placeholder set, the label shows the placeholder in the
    // palette's placeholder colour. Otherwise it shows the current name as shortened by ShownText.
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    } else {
        option.currentText = ShownText();
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

TPaekAnalyserForm::TPaekAnalyserForm(TPrompt& prompt, TInstrumentLink link, QWidget* parent)
    : QMainWindow(parent), Prompts(prompt), Session(std::move(link)) {
    // SetBusy calls Begin and End of the blocker, which count nesting depth, so every busy=true
    // from the session needs a matching busy=false to give input back.
    Session.BusyChanged = [this](bool busy) { SetBusy(busy); };
    // Windows repaint while an exchange waits for the instrument's answer.
    Session.Link().Settings().WhileWaiting = [] { TExchangeBlocker::LetWindowsPaint(); };
    setObjectName("PaekAnalyserForm");
    ApplyWindowStyle(this);
    createControls();
    CreateMenus();
    CreateStatusBar();
    // Files dropped anywhere on the window open, the comment line included.
    setAcceptDrops(true);
    // Without this the line edit would take a dropped file as text itself instead of letting the
    // window open it.
    CommentEdit->setAcceptDrops(false);
    // FormCreate: caption; every record not valid; empty origins (the state
    // record starts that way).
    ShowCaption();
    // The window opens at the reference size, also on a screen too small
    // for it; maximised it then fits the screen.
    resize(sizeHint());
    // This must run after createControls, since it reads the check boxes and peak list and writes
    // into the report. A run without a valid sample shows the initial description.
    AnalyseSample();
}

TPaekAnalyserForm::~TPaekAnalyserForm() = default;

void TPaekAnalyserForm::createControls() {
    // The reference layout at 1046 x 643; a larger window gives its extra
    // width to the plots, the report, the origins and the comment, and its
    // extra height to the plots, the peak list and the report. A smaller one
    // (down to 780 x 440, for a small screen or a large scale factor) takes
    // the missing width from the sample description as well, moving the
    // controls right of it, and the missing height from the same controls.
    auto* client = new TClientArea(ClientReference, this);
    setCentralWidget(client);

    ComPortComboBox = new TPortComboBox(client);
    // All geometries set here are the reference layout; the TGrowth object registered below
    // recomputes positions and sizes from them when the window size changes.
    ComPortComboBox->setGeometry(PortBoxReference);
    ComPortComboBox->setPlaceholderText(tr("Connect"));
    ComPortComboBox->setToolTip(
        tr("Serial port of the spectrometer; open the list to search the ports"));
    // Index −1 leaves no port chosen, so the placeholder shows and SelectedPort returns an empty
    // string.
    ComPortComboBox->setCurrentIndex(-1);
    connect(ComPortComboBox, &TPortComboBox::DropDown, this,
            &TPaekAnalyserForm::ComPortComboBoxDropDown);

    SampleInfoEdit = MakeReadOnlyEdit(client, tr(InitialDescription));
    SampleInfoEdit->setGeometry(SampleInfoReference);
    CursorInfoEdit = MakeReadOnlyEdit(client, "keV");
    CursorInfoEdit->setGeometry(551, 5, 153, 21);
    SampleInfoEdit->setToolTip(tr("Description of the sample shown"));
    CursorInfoEdit->setToolTip(tr("Channel and energy under the mouse"));

    BackgroundSubtractionCheckBox = new QCheckBox(tr("Background Subtraction"), client);
    BackgroundSubtractionCheckBox->setToolTip(
        tr("Subtract the background sample, scaled to the measuring time, before the analysis"));
    BackgroundSubtractionCheckBox->setGeometry(722, 5, 137, 17);
    // Subtraction changes the session's state and goes through its own handler, while the two
    // boxes below only change the analysis options and just rerun AnalyseSample.
    connect(BackgroundSubtractionCheckBox, &QCheckBox::clicked, this,
            &TPaekAnalyserForm::BackgroundSubtractionCheckBoxClick);
    LogViewCheckBox = new QCheckBox(tr("Log. View"), client);
    LogViewCheckBox->setToolTip(tr("Show the spectra on a logarithmic count scale"));
    LogViewCheckBox->setGeometry(865, 1, 65, 25);
    connect(LogViewCheckBox, &QCheckBox::clicked, this, [this] { AnalyseSample(); });
    DetailedResultsCheckBox = new QCheckBox(tr("Detailed Results"), client);
    DetailedResultsCheckBox->setToolTip(
        tr("Show every figure of the evaluation in the results, not only the activities"));
    DetailedResultsCheckBox->setGeometry(936, 5, 97, 17);
    connect(DetailedResultsCheckBox, &QCheckBox::clicked, this, [this] { AnalyseSample(); });
    // The reference boxes leave little room beside the caption: a narrow
    // gap between box and caption lets every caption fit.
    for (QCheckBox* box :
         {BackgroundSubtractionCheckBox, LogViewCheckBox, DetailedResultsCheckBox}) {
        box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    }

    SpectrumPaintBox = new TPaintBox(client);
    SpectrumPaintBox->setGeometry(8, 32, 1028, 241);
    SpectrumPaintBox->setToolTip(
        tr("Sample spectrum: one bar per channel; the vertical lines mark the peaks "
           "of the peak list, the selected peak in red"));
    // The callbacks draw the stored Run with the member zoom views, so a repaint never reanalyses,
    // and a zoom change needs only update().
    SpectrumPaintBox->OnPaint = [this](QPainter& p, const QRect& r) {
        DrawRunPlot(Run, Run.SpectrumPlot, p, r, SpectrumZoom);
    };
    ConnectZoom(SpectrumPaintBox, SpectrumZoom, State().MeasuredSample);
    // Only the sample spectrum reacts to clicks by selecting a peak; the background box just
    // follows the mouse.
    connect(SpectrumPaintBox, &TPaintBox::Clicked, this, &TPaekAnalyserForm::SpectrumPaintBoxClick);
    connect(SpectrumPaintBox, &TPaintBox::MouseMoved, this,
            &TPaekAnalyserForm::SpectrumPaintBoxMouseMove);
    BackgroundPaintBox = new TPaintBox(client);
    BackgroundPaintBox->setGeometry(8, 279, 1028, 74);
    BackgroundPaintBox->setToolTip(
        tr("Background spectrum: one bar per channel, with the peaks of the peak list marked"));
    BackgroundPaintBox->OnPaint = [this](QPainter& p, const QRect& r) {
        DrawRunPlot(Run, Run.BackgroundPlot, p, r, BackgroundZoom);
    };
    ConnectZoom(BackgroundPaintBox, BackgroundZoom, State().BackgroundSample);
    connect(BackgroundPaintBox, &TPaintBox::MouseMoved, this,
            &TPaekAnalyserForm::BackgroundPaintBoxMouseMove);
    RoiPaintBox = new TPaintBox(client);
    RoiPaintBox->setGeometry(8, 359, 331, 250);
    RoiPaintBox->setToolTip(tr(
        "Region of interest of the selected peak: grey bars are the counts, red lines the smoothed "
        "counts, blue the second derivative around its zero line, green the peak position and "
        "the limits of the expected peak width"));
    RoiPaintBox->OnPaint = [this](QPainter& p, const QRect& r) {
        // The ROI plot gets a fresh view with only Axes set, so it is never zoomed.
        DrawRunPlot(Run, Run.RoiPlot, p, r, TSpectrumView{.Axes = true});
    };

    PeakSelectionListBox = new QListWidget(client);
    PeakSelectionListBox->setGeometry(345, 359, 153, 186);
    PeakSelectionListBox->setToolTip(
        tr("Peaks of the peak list; select one to see its region and results"));
    connect(PeakSelectionListBox, &QListWidget::currentRowChanged, this, [this] {
        // RefreshPeakSelection sets Refilling while it clears and refills the list, so the row
        // changes this causes do not each start an analysis; it analyses once at its end.
        if (!Refilling) {
            AnalyseSample();
        }
    });

    ResultRichEdit = new QTextEdit(client);
    ResultRichEdit->setGeometry(504, 359, 532, 186);
    ResultRichEdit->setReadOnly(true);
    // Each report line sets its own family and 8-point size in AddReportLine, so this font applies
    // only to text without a format.
    ResultRichEdit->setFont(font());

    OriginsListBox = new QListWidget(client);
    OriginsListBox->setGeometry(345, 551, 691, 58);
    OriginsListBox->setToolTip(
        tr("Where the calibrations, the peak list and the background come from"));

    CommentEdit = new QLineEdit(tr("Add a comment"), client);
    CommentEdit->setGeometry(8, 615, 1028, 21);
    // ClickFocus keeps the comment line out of the tab order; it gets focus only from a click.
    CommentEdit->setFocusPolicy(Qt::ClickFocus);
    // textEdited fires only for the user's typing, not for setText in ShowResult, so a comment
    // restored from a result is not sent back to the session.
    connect(CommentEdit, &QLineEdit::textEdited, this, &TPaekAnalyserForm::CommentEditChange);

    auto* growth = new TGrowth(client, ClientReference, ClientMinimum);
    Growth = growth;
    growth->Add(ComPortComboBox, {}); // FitPortBox widens it for a long name
    // With an empty first set the description and the controls to its right keep their reference
    // geometry in a larger window. The second set, as the block comment above describes, makes the
    // description absorb the width a smaller window lacks, while the four controls move left by
    // it.
    growth->Add(SampleInfoEdit, {}, {.GrowX = 1});
    for (QWidget* control :
         std::initializer_list<QWidget*>{CursorInfoEdit, BackgroundSubtractionCheckBox,
                                         LogViewCheckBox, DetailedResultsCheckBox}) {
        growth->Add(control, {}, {.MoveX = 1});
    }
    // Extra height is shared 0.45, 0.15 and 0.4. For 100 extra pixels the spectrum grows 45, the
    // background moves down 45 and grows 15, the bottom row moves down 60 and grows 40, and the
    // origins and comment move down 100.
    growth->Add(SpectrumPaintBox, {.GrowX = 1, .GrowY = 0.45});
    growth->Add(BackgroundPaintBox, {.MoveY = 0.45, .GrowX = 1, .GrowY = 0.15});
    growth->Add(RoiPaintBox, {.MoveY = 0.6, .GrowY = 0.4});
    growth->Add(PeakSelectionListBox, {.MoveY = 0.6, .GrowY = 0.4});
    growth->Add(ResultRichEdit, {.MoveY = 0.6, .GrowX = 1, .GrowY = 0.4});
    growth->Add(OriginsListBox, {.MoveY = 1, .GrowX = 1});
    growth->Add(CommentEdit, {.MoveY = 1, .GrowX = 1});
}

void TPaekAnalyserForm::FitPortBox() {
    // The box takes the width it needs from the description, which keeps
    // MinDescriptionWidth. The description gives up the missing width of a
    // smaller window too: beyond its slack there the box gives its widening
    // back, down to a name shortened in the middle (the tooltip has it whole).
    const int shrinkable = ClientReference.width() - ClientMinimum.width();
    // Clamping at 0 means a short name never narrows the box below its reference width. Clamping
    // at 466 − 150 = 316 means the description always keeps MinDescriptionWidth in the reference
    // layout.
    const int widening =
        std::clamp(ComPortComboBox->WidthFor(SelectedPort()) - PortBoxReference.width(), 0,
                   SampleInfoReference.width() - MinDescriptionWidth);
    // The slack is 466 − 266 − 150 = 50: the description can give up the whole 266 missing width
    // and still keep 150, provided the box has widened by 50 or less.
    const int slack = SampleInfoReference.width() - shrinkable - MinDescriptionWidth;
    // Example: a name needing 165 pixels gives a widening of 100 and givenBack = (100 − 50) / 266
    // ≈ 0.19. At the minimum size the box loses 50, down to 115. The description loses about 216,
    // from 366 to 150, and its left edge moves 50 left with the box's edge.
    const double givenBack = static_cast<double>(std::max(0, widening - slack)) / shrinkable;
    Growth->SetReference(ComPortComboBox, PortBoxReference.adjusted(0, 0, widening, 0),
                         {.GrowX = givenBack});
    Growth->SetReference(SampleInfoEdit, SampleInfoReference.adjusted(widening, 0, 0, 0),
                         {.MoveX = givenBack, .GrowX = 1 - givenBack});
}

void TPaekAnalyserForm::ConnectZoom(TPaintBox* box, TSpectrumView& zoom,
                                    const TSampleFile& sample) {
    box->SetZoomable(true);
    box->setToolTip(tr("Drag across a range to zoom to it, turn the wheel to zoom about the "
                       "mouse;\ndouble-click or Home shows the whole spectrum."));
    // The channel count is read on each event rather than once, so zooming follows whatever
    // spectrum the referenced sample holds at that moment.
    const auto channels = [&sample] { return UsableChannels(sample.Sample.Spectrum); };
    connect(box, &TPaintBox::Dragged, this, [box, &zoom, channels](int x1, int x2) {
        zoom = ZoomedToPixels(zoom, channels(), box->width(), x1, x2);
        box->update();
    });
    connect(box, &TPaintBox::WheelTurned, this, [box, &zoom, channels](int x, double steps) {
        // Each notch away from the user shows 4/5 of the channels.
        zoom = ZoomedAround(zoom, channels(), box->width(), x, std::pow(0.8, steps));
        box->update();
    });
    connect(box, &TPaintBox::ResetRequested, this, [box, &zoom] {
        // Reset returns to the file's whole-spectrum view with axes and full width, whatever range
        // was zoomed.
        zoom = WholeSpectrum;
        box->update();
    });
}

void TPaekAnalyserForm::SpectrumPaintBoxClick(int x) {
    // The peak of the marker next to the click becomes the selected peak.
    const int peak = PeakMarkerNear(State().MeasuredSample, SpectrumZoom, SpectrumPaintBox->width(),
                                    x, TPaintBox::DragThreshold);
    // An index that is negative or past the list's rows is ignored. A valid one changes the row,
    // and that change reruns the analysis through currentRowChanged.
    if (peak >= 0 && peak < PeakSelectionListBox->count()) {
        PeakSelectionListBox->setCurrentRow(peak);
    }
}

void TPaekAnalyserForm::ShowRoiLegend() {
    QString legend;
    switch (Run.RoiPlot.Kind) {
    case TPlotKind::Roi:
        legend = tr("Grey bars: counts of the region of interest\n"
                    "Red: smoothed counts\n"
                    "Blue: second derivative (own scale) and its zero line\n"
                    "Green: expected peak position (thick) and 1.25 peak widths either side");
        break;
    case TPlotKind::Trapezoid:
        legend = tr("Black: spectrum\n"
                    "Grey: background windows\n"
                    "Red: fitted peak\n"
                    "Green: fitted peak on the baseline\n"
                    "Dark red: baseline");
        break;
    case TPlotKind::Doublet:
        legend = tr("Black: spectrum\n"
                    "Red and blue: the two fitted peaks\n"
                    "Green: both peaks on the baseline\n"
                    "Dark red: baseline");
        break;
    default:
        break;
    }
    // Plot kinds not listed leave the legend empty, so the tooltip set in createControls is
    // replaced by nothing after the first analysis.
    RoiPaintBox->setToolTip(legend);
}

QString TPaekAnalyserForm::SelectedPort() const {
    // Testing the index rather than the text keeps the placeholder out of the result.
    return ComPortComboBox->currentIndex() >= 0 ? ComPortComboBox->currentText() : QString();
}

void TPaekAnalyserForm::SetBusy(bool busy) {
    if (busy) {
        TExchangeBlocker::Begin();
    } else {
        TExchangeBlocker::End();
    }
}

void TPaekAnalyserForm::ShowResult(const TCommandResult& result) {
    // The box is only ever checked here, never cleared. setChecked does not emit clicked, so this
    // does not send the setting back to the session.
    if (result.SubtractionChecked && !BackgroundSubtractionCheckBox->isChecked()) {
        BackgroundSubtractionCheckBox->setChecked(true);
    }
    for (const QString& message : result.Messages) {
        Prompts.ShowMessage(message);
    }
    ShowCaption();
    if (result.Comment) {
        CommentEdit->setText(*result.Comment);
    }
    // The status bar says what the command did; a command that failed
    // leaves no earlier success on show.
    if (!result.Outcome.isEmpty()) {
        OutcomeStatusLabel->setText(result.Outcome);
    } else if (!result.Ok()) {
        OutcomeStatusLabel->clear();
    }
    // PeakSelection refills the list, and RefreshPeakSelection ends with an analysis of its own;
    // Analysis only reanalyses.
    switch (result.Refresh) {
    case TRefresh::PeakSelection: {
        const TPeakList peakList = Session.State().MeasuredSample.PeakList;
        RefreshPeakSelection(peakList);
        break;
    }
    case TRefresh::Analysis:
        AnalyseSample();
        break;
    case TRefresh::None:
        break;
    }
}

TAnalysisOptions TPaekAnalyserForm::CurrentOptions() const {
    TAnalysisOptions o;
    o.DetailedResults = DetailedResultsCheckBox->isChecked();
    o.LogView = LogViewCheckBox->isChecked();
    // The row is −1 when the list is empty or has no current row.
    o.Selected = PeakSelectionListBox->currentRow();
    o.DecimalSeparator = LocaleDecimalSeparator();
    return o;
}

void TPaekAnalyserForm::RefreshPeakSelection(const TPeakList& peakList) {
    Refilling = true;
    PeakSelectionListBox->clear();
    // Only the first UsablePeaks(peakList) entries are listed. An energy of 661.657 shows as
    // "661.657keV", since QString::number gives six significant digits and no space is added.
    for (int i = 0; i < UsablePeaks(peakList); ++i) {
        const TPeakEntry& p = peakList.Peak[i];
        PeakSelectionListBox->addItem(PeakNameToText(p) + "; " + QString::number(p.Energy) + "keV");
    }
    if (PeakSelectionListBox->count() > 0) {
        // Row 0 is selected while Refilling is still set, so only the single AnalyseSample after
        // the loop runs.
        PeakSelectionListBox->setCurrentRow(0);
    }
    Refilling = false;
    AnalyseSample();
}

QString TPaekAnalyserForm::ReportFontFamily() const {
    // The report's font where the system has it and the screen shows its
    // pixels one to one; elsewhere the window's own family at the same size
    // (the bitmaps of a Linux desktop's MS Sans Serif do not scale: at a
    // scale factor of 2 its letters came out half size and spread apart).
    return devicePixelRatioF() == 1.0 && QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))
               ? QStringLiteral("MS Sans Serif")
               : font().family();
}

void TPaekAnalyserForm::AddReportLine(const QString& text, TReportColour colour,
                                      const QString& family) {
    QTextCursor cursor(ResultRichEdit->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(ReportColour(colour));
    format.setFontFamilies({family});
    format.setFontPointSize(8);
    // A block break goes before every line but the first, so the report starts without an empty
    // line; each line is fixed at 8 points in its own colour.
    if (!ResultRichEdit->document()->isEmpty()) {
        cursor.insertBlock();
    }
    cursor.insertText(text, format);
}

void TPaekAnalyserForm::AnalyseSample() {
    // Run is replaced on every call, and the plots' OnPaint callbacks read it, so the update()
    // calls at the end are what show the new run.
    Run = Session.Analyse(CurrentOptions());
    ResultRichEdit->clear();
    if (Run.SampleValid) {
        SampleInfoEdit->setText(Run.Description);
        SampleInfoEdit->setCursorPosition(0); // a narrowed box shows the start
        const QString family = ReportFontFamily();
        for (const TReportLine& line : Run.Lines) {
            AddReportLine(line.Text, line.Colour, family);
        }
    } else {
        // Without a valid sample nothing of an earlier sample stays on show.
        SampleInfoEdit->setText(tr(InitialDescription));
    }
    OriginsListBox->clear();
    OriginsListBox->addItems(Run.Origins);
    ShowRoiLegend();
    // A zoom beyond the channels of another spectrum shows it whole.
    if (SpectrumZoom.Last >= UsableChannels(State().MeasuredSample.Sample.Spectrum)) {
        SpectrumZoom = WholeSpectrum;
    }
    if (BackgroundZoom.Last >= UsableChannels(State().BackgroundSample.Sample.Spectrum)) {
        BackgroundZoom = WholeSpectrum;
    }
    // The repaint removes the old cursor lines.
    SpectrumPaintBox->ClearCursor();
    BackgroundPaintBox->ClearCursor();
    SpectrumPaintBox->update();
    BackgroundPaintBox->update();
    RoiPaintBox->update();
}

void TPaekAnalyserForm::BackgroundSubtractionCheckBoxClick() {
    // The box's new state is handed to the session, and the returned result decides what is
    // refreshed.
    ShowResult(Session.SetBackgroundSubtraction(BackgroundSubtractionCheckBox->isChecked()));
}

// --- Command handlers: ask, call the operation, show its result ---------------

void TPaekAnalyserForm::OpenClick() {
    // A name that is not a sample file's is left alone by the operation.
    const QString path = Prompts.OpenFileName({SampleFileFilter, {}, {}});
    if (!path.isEmpty()) {
        ShowFileResult(Session.OpenSample(path), path);
    }
}

// Returns whether the sample was saved. Without a file of its own the sample goes through Save As,
// whose cancel returns false.
bool TPaekAnalyserForm::SaveClick() {
    const QString own = Session.SampleFile();
    if (own.isEmpty()) {
        return SaveAsClick();
    }
    return ShowFileResult(Session.SaveSample(own), own);
}

bool TPaekAnalyserForm::SaveAsClick() {
    TFileDialogOptions dialog = SampleSaveDialog();
    // The dialog opens on the current file's name when the sample has one.
    if (!Session.SampleFile().isEmpty()) {
        dialog.FileName = Session.SampleFile();
    }
    const QString path = AskSaveName(Prompts, dialog);
    if (path.isEmpty()) {
        return false;
    }
    return ShowFileResult(Session.SaveSample(path), path);
}

void TPaekAnalyserForm::ImportClick() {
    const QString path = Prompts.OpenFileName(SpectrumTextOpenDialog());
    if (path.isEmpty()) {
        return;
    }
    // Automatic calibration is offered only when the import's result reports success.
    if (ShowFileResult(Session.ImportSpectrum(path, LocaleDecimalSeparator()), path)) {
        OfferAutoCalibration();
    }
}

void TPaekAnalyserForm::OfferAutoCalibration() {
    // The conditions short-circuit, so the user is asked only when the calibration window exists
    // and the sample lacks a usable energy calibration.
    if (Windows.AutoCalibration && !HasUsableEnergyCalibration(Session.State().MeasuredSample) &&
        Prompts.Confirm(
            tr("Automatic calibration"),
            tr("The spectrum has no energy calibration. Calibrate it automatically?"))) {
        AutoCalibrationClick(*Windows.AutoCalibration);
    }
}

void TPaekAnalyserForm::ExportClick() {
    // The chosen name's extension picks the format; any other name is an SPA file.
    const QString path = Prompts.SaveFileName(SpectrumExportDialog());
    if (!path.isEmpty()) {
        ShowResult(
            Session.ExportSpectrumAs(path, LocaleDecimalSeparator(),
                                     ExportFormatOfExtension(path).value_or(TExportFormat::Spa)));
    }
}

void TPaekAnalyserForm::OpenEWCalClick() {
    const QString path = AskOpenName(Prompts, EWCalFileFilter, QStringLiteral(".ewcal"));
    if (!path.isEmpty()) {
        ShowResult(Session.OpenEWCal(path));
    }
}

void TPaekAnalyserForm::SaveEWcalClick() {
    const QString path = AskSaveName(Prompts, EWCalSaveDialog());
    if (!path.isEmpty()) {
        ShowResult(Session.SaveEWCal(path));
    }
}

void TPaekAnalyserForm::OpenRCalClick() {
    const QString path = AskOpenName(Prompts, RCalFileFilter, QStringLiteral(".rcal"));
    if (!path.isEmpty()) {
        ShowResult(Session.OpenRCal(path));
    }
}

void TPaekAnalyserForm::SaveRCalClick() {
    const QString path = AskSaveName(Prompts, RCalSaveDialog());
    if (!path.isEmpty()) {
        ShowResult(Session.SaveRCal(path));
    }
}

void TPaekAnalyserForm::UseAsBackgroundClick() {
    ShowResult(Session.UseAsBackground());
}

void TPaekAnalyserForm::QuitClick() {
    close();
}

void TPaekAnalyserForm::PeakListClick(TPeakListEditor& editor) {
    TPeakList list = Session.State().MeasuredSample.PeakList;
    QString origin = Session.State().PeakListOrigin;
    // A dismissed editor keeps list and origin; the solver results end all the same.
    editor.GetPeakList(list, origin);
    ShowResult(Session.ReplacePeakList(list, origin));
}

void TPaekAnalyserForm::ReadSampleClick() {
    ShowResult(Session.ReadCurrentSample(SelectedPort()));
}

void TPaekAnalyserForm::ReadbackgroundsampleClick() {
    ShowResult(Session.ReadBackgroundSample(SelectedPort()));
}

void TPaekAnalyserForm::ReadMemoryClick(TDownloadProgress& progress) {
    // A cancelled file dialog ends the command before anything is sent to the instrument.
    const QString path = Prompts.SaveFileName(SampleSaveDialog());
    if (!path.isEmpty()) {
        ShowResult(Session.DownloadMemory(SelectedPort(), path, progress));
    }
}

void TPaekAnalyserForm::ClearMemoryClick() {
    if (Prompts.Confirm(tr("Clear memory"), tr("You really want to delete all stored samples?"))) {
        ShowResult(Session.ClearMemory(SelectedPort()));
    }
}

void TPaekAnalyserForm::ResetSampleIDClick() {
    if (Prompts.Confirm(tr("Reset sample ID"), tr("You really want to reset sample ID?"))) {
        ShowResult(Session.ResetSampleID(SelectedPort()));
    }
}

void TPaekAnalyserForm::SpectrometerConfigurationClick(TSpecConfigEditor& editor) {
    const QString port = SelectedPort();
    TSpecConfig config{};
    TPeakList peakList{};
    const TCommandResult read = Session.ReadSpecConfiguration(port, config, peakList);
    // A failed read is shown and the editor never opens; the configuration is written back only
    // when the editor returns true.
    if (!read.Ok()) {
        ShowResult(read);
    } else if (editor.SpectrometerConfig(peakList, config)) {
        ShowResult(Session.WriteSpecConfiguration(port, config));
    }
}

void TPaekAnalyserForm::About1Click() {
    ShowResult(Session.ReadInstrumentInfo(SelectedPort()));
}

void TPaekAnalyserForm::TransmitPeakListClick() {
    ShowResult(Session.TransmitPeakList(SelectedPort()));
}

void TPaekAnalyserForm::TransmitCalibrationClick() {
    ShowResult(Session.TransmitCalibration(SelectedPort()));
}

void TPaekAnalyserForm::TransmitEfficiencyClick() {
    ShowResult(Session.TransmitEfficiency(SelectedPort()));
}

void TPaekAnalyserForm::SolveDoubletClick(TDoubletView& view) {
    const std::optional<TDoubletSolverResult> solved = Session.SolveDoublets();
    if (!solved) {
        return;
    }
    // Without a pair there is nothing to show: the session gives the message.
    const bool accepted = solved->Results.Valid && view.ShowSolution(*solved);
    ShowResult(Session.KeepDoubletResults(*solved, accepted));
}

void TPaekAnalyserForm::TrapezoidClick(TTrapezoidSelector& selector) {
    const TAnalysisState& state = Session.State();
    if (!IsTrue(state.MeasuredSample.Valid)) {
        return;
    }
    QList<bool> checked;
    std::optional<TBoolArray> selection;
    if (selector.SelectPeaks(TrapezoidSelectionLines(state.MeasuredSample.PeakList), checked)) {
        selection = state.TrapezoidSelection;
        // The selection starts from the state's previous flags and overwrites only the first
        // min(checked.size(), SolverEntries). A cancelled selector leaves it empty, and the empty
        // optional is passed on as such.
        for (int i = 0; i < checked.size() && i < SolverEntries; ++i) {
            (*selection)[i] = checked[i];
        }
    }
    ShowResult(Session.SolveTrapezoid(selection));
}

void TPaekAnalyserForm::EW_CalibrationClick(TSampleCalibrator& tool) {
    std::optional<TSampleFile> sample = Session.State().MeasuredSample;
    // The tool calibrates a copy of the sample; on cancel the copy is dropped and the session
    // receives an empty optional.
    if (!tool.CalibrateSample(*sample)) {
        sample.reset();
    }
    ShowResult(Session.TakeToolCalibration(sample));
}

void TPaekAnalyserForm::AutoCalibrationClick(TAutoCalibrator& calibrator) {
    const std::optional<TAutoCalibrationResult> accepted =
        calibrator.CalibrateAutomatically(Session.State().MeasuredSample);
    if (accepted) {
        // Only an accepted automatic calibration reaches the session; a declined one leaves state
        // and display unchanged.
        ShowResult(Session.TakeAutoCalibration(accepted->ECal, accepted->WCal));
    }
}

void TPaekAnalyserForm::R_CalibrationClick(TEfficiencyEditor& calibrator) {
    std::optional<TSampleFile> sample = Session.State().MeasuredSample;
    // As with the energy tool, a cancelled efficiency editor leaves the session an empty optional
    // instead of a partly edited copy.
    if (!calibrator.GetEfficiencyCurveFromSpectrum(*sample)) {
        sample.reset();
    }
    ShowResult(Session.TakeEfficiencyCalibration(sample));
}

void TPaekAnalyserForm::PrintprotocolClick(TPrinterForm& printer) {
    // The run of the sample as it is now: an edited comment runs no analysis.
    TPrintJob job = MakePrintJob(Session.Analyse(CurrentOptions()), Session.PrintTitle(),
                                 LocaleDecimalSeparator());
    // Without user settings the job keeps the laboratory MakePrintJob gave it.
    if (Settings != nullptr) {
        job.Laboratory = Settings->Laboratory();
    }
    printer.PrintProtocol(job);
}

void TPaekAnalyserForm::DefineUncertaintiesClick(TUncertaintiesForm& dialog) {
    // The dialog's return is not checked, so its current settings go to the session even after a
    // cancel.
    dialog.EditUncertainties();
    ShowResult(Session.SetUncertainties(dialog.Settings()));
}

void TPaekAnalyserForm::DefineAnalysisClick() {
    if (Prompts.Confirm(tr("Clip actual analysis setup"),
                        tr("Replace clipped analysis setup by actual setup?"))) {
        ShowResult(Session.ClipAnalysisSetup());
    }
}

void TPaekAnalyserForm::UseAnalysisClick() {
    ShowResult(Session.UseClippedAnalysisSetup());
}

void TPaekAnalyserForm::SpectrumPaintBoxMouseMove(int x) {
    double energy = -1;
    int channel = 0;
    // energy and channel start at −1 and 0 and are filled from the pixel through the current zoom.
    // The cursor line is drawn only for a valid sample, but the readout always updates.
    CursorPosition(Session.State().MeasuredSample, SpectrumZoom, SpectrumPaintBox->width(), x,
                   energy, channel);
    if (IsTrue(Session.State().MeasuredSample.Valid)) {
        SpectrumPaintBox->ShowCursorLine(x);
    }
    ShowCursorReadout(CursorReadoutText(Session.State().MeasuredSample, false, energy, channel));
}

void TPaekAnalyserForm::BackgroundPaintBoxMouseMove(int x) {
    double energy = -1;
    int channel = 0;
    CursorPosition(Session.State().BackgroundSample, BackgroundZoom, BackgroundPaintBox->width(), x,
                   energy, channel);
    // The background box follows the same pattern, with its readout marked as background by the
    // true argument.
    if (IsTrue(Session.State().BackgroundSample.Valid)) {
        BackgroundPaintBox->ShowCursorLine(x);
    }
    ShowCursorReadout(CursorReadoutText(Session.State().BackgroundSample, true, energy, channel));
}

void TPaekAnalyserForm::CommentEditChange(const QString& text) {
    Session.SetComment(text);
    ShowCaption();
}

void TPaekAnalyserForm::ComPortComboBoxDropDown() {
    ComPortComboBox->clear(); // rebuilding clears the selection
    if (PortList) {
        ComPortComboBox->addItems(PortList());
    }
    // After the refill no port stays selected, so the placeholder shows until the user picks one
    // and the box is fitted to that state.
    ComPortComboBox->setCurrentIndex(-1);
    FitPortNames();
}
