/*
 * Implements the download progress interface as a small fixed-size window that a blocking download
 * drives directly. Show resets the cancel state and the bar, then waits for the window to appear.
 * ShowProgress updates the figures and lets pending events run between samples, and Hide takes the
 * window away. Cancel, Escape and the close button all go through CancelClick, which only sets the
 * flag that CancelRequested reports; the download itself decides when to stop.
 */
#include "instrument/forms/DownloadStatusForm.h"
#include "widgets/Controls.h"
#include "widgets/WindowStyle.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

TDownloadStatusForm::TDownloadStatusForm(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setWindowTitle(tr("Read Samples"));
    ApplyWindowStyle(this);
    setFixedSize(260, 160);
    // Marks this window as one that takes input while the program waits for the instrument.
    setProperty(InputWhileBusyProperty, true);
    MakeLabel(this, "StoredSamplesCaption", tr("Stored Samples"), QRect(16, 12, 120, 16));
    TotalRecordsLabel =
        MakeLabel(this, "TotalRecordsLabel", QStringLiteral("0"), QRect(150, 12, 90, 16));
    MakeLabel(this, "RecievedSamplesCaption", tr("Recieved Samples"), QRect(16, 34, 120, 16));
    RecievedRecordsLabel =
        MakeLabel(this, "RecievedRecordsLabel", QStringLiteral("0"), QRect(150, 34, 90, 16));
    MakeLabel(this, "FileCaption", tr("File:"), QRect(16, 56, 120, 16));
    FileNameLabel = MakeLabel(this, "FileNameLabel", QString(), QRect(16, 76, 228, 16));

    DownloadProgressBar = new QProgressBar(this);
    DownloadProgressBar->setObjectName(QStringLiteral("DownloadProgressBar"));
    DownloadProgressBar->setGeometry(16, 100, 228, 18);
    // A range of 0 to 1 with value 0 shows an empty bar until the first counts arrive; a 0 to 0
    // range would show a busy indicator instead.
    DownloadProgressBar->setRange(0, 1);
    DownloadProgressBar->setValue(0);
    CancelButton = MakeButton(this, "CancelButton", tr("Cancel"), QRect(169, 126, 75, 25));
    CancelButton->setToolTip(tr("Stops after the sample being read; the files written stay"));
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });
}

void TDownloadStatusForm::Show() {
    // Each run starts uncancelled with Cancel usable again, so a window reused after a cancelled
    // run does not report the old request.
    Cancelled = false;
    CancelButton->setEnabled(true);
    CancelButton->setText(tr("Cancel"));
    DownloadProgressBar->setRange(0, 1);
    DownloadProgressBar->setValue(0);
    // Over the middle of the window that started the download.
    if (QWidget* owner = parentWidget(); owner != nullptr && !isVisible()) {
        const QRect frame = owner->window()->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    // The download blocks the event loop: wait until the window system has
    // shown the window, so that it is painted before the first sample.
    QElapsedTimer clock;
    clock.start();
    // Waits at most 1000 ms, in steps of up to 20 ms, for the window to be exposed, holding back
    // user input meanwhile. A missing native window ends the wait at once.
    while (windowHandle() != nullptr && !windowHandle()->isExposed() && clock.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    // Paints and flushes events once more, so the reset counts are visible before the first
    // blocking read.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TDownloadStatusForm::ShowProgress(int receivedRecords, int totalRecords,
                                       const QString& fileName) {
    TotalRecordsLabel->setText(QString::number(totalRecords));
    RecievedRecordsLabel->setText(QString::number(receivedRecords));
    FileNameLabel->setText(fileName);
    // A total of 0 still gives a range of 0 to 1, avoiding a busy bar. Received counts are clamped
    // into that range, so 5 received of 0 shows a full bar.
    DownloadProgressBar->setRange(0, std::max(totalRecords, 1));
    DownloadProgressBar->setValue(std::clamp(receivedRecords, 0, std::max(totalRecords, 1)));
    repaint();
    // User input is handled here, between two samples: a click on Cancel
    // reaches this window, input to every other window is dropped.
    QCoreApplication::processEvents();
}

void TDownloadStatusForm::Hide() {
    // Hides without closing, so the cancel path in closeEvent is not taken.
    hide();
}

void TDownloadStatusForm::CancelClick() {
    Cancelled = true;
    // Disabled at once so further clicks do nothing, and repainted directly because the event loop
    // may not run again before the next sample ends.
    CancelButton->setEnabled(false);
    CancelButton->setText(tr("Stopping…"));
    CancelButton->repaint();
}

void TDownloadStatusForm::closeEvent(QCloseEvent* event) {
    // A hidden window closes in the normal way.
    if (!isVisible()) {
        QWidget::closeEvent(event);
        return;
    }
    // While shown, the window goes when the download ends; closing it asks
    // to stop.
    event->ignore();
    CancelClick();
}

void TDownloadStatusForm::keyPressEvent(QKeyEvent* event) {
    // Escape asks to stop, like Cancel, and is not passed on.
    if (event->key() == Qt::Key_Escape) {
        CancelClick();
        return;
    }
    QWidget::keyPressEvent(event);
}
