// The progress window of the memory download: stored and received sample
// counts, the name of the last file written, a progress bar and Cancel. Not
// modal; it repaints at once because the download blocks the event loop, and
// it takes the user's input (Cancel, Escape, its close button) while the
// rest of the program takes none.
#pragma once

#include "instrument/InstrumentOperations.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The dynamic property by which a window says that it takes input while the
// program waits for the instrument.
inline constexpr char InputWhileBusyProperty[] = "zkInputWhileBusy";

class TDownloadStatusForm : public QWidget, public TDownloadProgress {
    Q_OBJECT
public:
    explicit TDownloadStatusForm(QWidget* parent = nullptr);

    void Show() override;
    void ShowProgress(int receivedRecords, int totalRecords, const QString& fileName) override;
    void Hide() override;
    bool CancelRequested() const override { return Cancelled; }

    QLabel* TotalRecordsLabel = nullptr;
    QLabel* RecievedRecordsLabel = nullptr;
    QLabel* FileNameLabel = nullptr;
    QProgressBar* DownloadProgressBar = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CancelClick();

    bool Cancelled = false;
};
