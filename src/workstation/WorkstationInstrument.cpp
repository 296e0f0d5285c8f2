// The instrument operations of the workstation session.
#include "workstation/Workstation.h"

#include "core/FileDialogs.h"
#include "core/SampleFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <climits>
#include <memory>

namespace {

// Each assert pins a TCommandStatus value to the link's TComStatus code, so CommandStatus can
// convert with a plain cast; if either enum's values change, compilation stops instead of statuses
// being reported under the wrong name.
static_assert(static_cast<TComStatus>(TCommandStatus::PortNotAvailable) ==
              ComStatus::PortNotAvailable);
static_assert(static_cast<TComStatus>(TCommandStatus::TimeOut) == ComStatus::TimeOut);
static_assert(static_cast<TComStatus>(TCommandStatus::MemoryFailed) == ComStatus::MemoryFailed);
static_assert(static_cast<TComStatus>(TCommandStatus::Busy) == ComStatus::Busy);
static_assert(static_cast<TComStatus>(TCommandStatus::Unexpected) == ComStatus::Unexpected);
static_assert(static_cast<TComStatus>(CommandFailed) == ComStatus::WriteFailed);
static_assert(static_cast<TComStatus>(CommandNotRun) == ComStatus::Cancelled);

// The outcome of an operation that ended with the link's `status`: the same
// value (a download's unsaved sample is CommandFailed).
TCommandStatus CommandStatus(TComStatus status) {
    // The value passes through unchanged: for example ComStatus::WriteFailed becomes CommandFailed
    // (6) and ComStatus::Cancelled becomes CommandNotRun (255).
    return static_cast<TCommandStatus>(status);
}

TCommandResult StatusResult(TComStatus status) {
    TCommandResult result;
    result.Status = CommandStatus(status);
    // When StatusMessage gives an empty text, no message is added, so the result can carry a
    // status with no messages.
    const QString text = StatusMessage(status);
    if (!text.isEmpty()) {
        result.Messages << text;
    }
    return result;
}

// On Ok the only message is "Done!"; DownloadMemory relies on that message being present when it
// appends the file list to Messages.last().
TCommandResult DoneOrStatus(TComStatus status) {
    if (status != ComStatus::Ok) {
        return StatusResult(status);
    }
    TCommandResult result;
    result.Messages << QCoreApplication::translate("TWorkstation", "Done!");
    return result;
}

// Begin download, select the background, read it into `background` (Valid
// := 1 whatever the read gives), end download.
TComStatus ReadStoredBackground(const QString& port, TSampleFile& background,
                                const TInstrumentLink& link) {
    // Each step runs only after the previous one gave Ok, and the first failing status is
    // returned; after a failed select or read, ComEndDownload is not sent.
    TComStatus status = ComBeginDownload(port, link);
    if (status == ComStatus::Ok) {
        status = ComSelectBackground(port, link);
    }
    if (status == ComStatus::Ok) {
        status = ComReadSampleFile(port, background, link);
        // Valid is set even when the read failed; callers copy `background` into the state only
        // when the whole sequence gave Ok.
        background.Valid = 1;
    }
    if (status == ComStatus::Ok) {
        status = ComEndDownload(port, link);
    }
    return status;
}

// The progress display takes int; counts above INT_MAX are clamped, e.g. 4294967295 becomes
// 2147483647.
int ClampToInt(std::uint32_t v) {
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

} // namespace

// The guard calls BusyChanged(true) before the exchange and BusyChanged(false) from its
// destructor, so the false call also happens when `exchange` throws, and it happens before the
// caller builds or shows any message. An empty BusyChanged skips both calls. The guard holds a
// reference to the member, so it sees the function as it is at construction.
template <typename F> auto TWorkstation::Exchange(F exchange) {
    struct TBusy {
        const std::function<void(bool)>& Changed;
        explicit TBusy(const std::function<void(bool)>& changed) : Changed(changed) {
            if (Changed) {
                Changed(true);
            }
        }
        ~TBusy() {
            if (Changed) {
                Changed(false);
            }
        }
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;
    } busy(BusyChanged);
    return exchange();
}

TCommandResult TWorkstation::ReadCurrentSample(const QString& port) {
    // The record is read into copies: the instrument's answers fill it part
    // by part, and a read that fails part-way must not leave another
    // sample's parts under the previous sample's name.
    auto measured = std::make_unique<TSampleFile>(AnalysisState.MeasuredSample);
    auto background = std::make_unique<TSampleFile>(AnalysisState.BackgroundSample);
    bool backgroundRead = false;
    // The order is the sample record, then the spectrometer configuration, then the stored
    // background only when bit 0 of Mode is set (the instrument subtracts its background). The
    // background is added back into the measured copy only when its read gave Ok.
    const TComStatus status = Exchange([&] {
        TComStatus s = ComReadSampleFile(port, *measured, InstrumentLink);
        TSpecConfig config{};
        if (s == ComStatus::Ok) {
            s = ComReadSpecConfig(port, config, InstrumentLink);
        }
        if (s == ComStatus::Ok && (config.Mode & 1) != 0) {
            s = ReadStoredBackground(port, *background, InstrumentLink);
            backgroundRead = true;
            if (s == ComStatus::Ok) {
                AddBackgroundBack(*measured, *background);
            }
        }
        return s;
    });
    // Only here do the copies reach the state; the background and its origin change only if it was
    // read in this exchange.
    if (status == ComStatus::Ok) {
        AnalysisState.MeasuredSample = *measured;
        if (backgroundRead) {
            AnalysisState.BackgroundSample = *background;
            AnalysisState.BackgroundOrigin =
                InstrumentOrigin(AnalysisState.BackgroundSample.Sample.Parameter.SerialNumber);
        }
    }
    // The box is checked whatever the read gave; checking it runs its
    // compatibility check on the state as it now is.
    TCommandResult result;
    // The box is checked only when it was not already checked, and that call's result, with any
    // compatibility message, becomes the base; failure messages are appended after it.
    if (!SubtractBackground) {
        result = SetBackgroundSubtraction(true);
        result.SubtractionChecked = true;
    }
    // On failure the state keeps the previous samples, caption and own file; only the box may have
    // changed.
    if (status != ComStatus::Ok) {
        const TCommandResult failure = StatusResult(status);
        result.Status = failure.Status;
        result.Messages << failure.Messages;
        return result;
    }
    // After success the sample counts as new work: calibration type 0, valid, solver results not
    // valid, no own file (so it belongs to no sample file) and marked unsaved.
    AnalysisState.MeasuredSample.CalibrationType = 0;
    AnalysisState.MeasuredSample.Valid = 1;
    InvalidateSolverResults();
    OwnFile.clear();
    MarkUnsaved();
    SetSampleOrigins(InstrumentOrigin(AnalysisState.MeasuredSample.Sample.Parameter.SerialNumber));
    result.Caption = CurrentCaption =
        QCoreApplication::translate("TWorkstation", "Sample read from instrument, not yet saved!");
    result.Refresh = TRefresh::PeakSelection;
    result.Outcome = tr("Sample read from instrument SN %1")
                         .arg(AnalysisState.MeasuredSample.Sample.Parameter.SerialNumber);
    return result;
}

TCommandResult TWorkstation::ReadBackgroundSample(const QString& port) {
    auto background = std::make_unique<TSampleFile>(AnalysisState.BackgroundSample);
    const TComStatus status =
        Exchange([&] { return ReadStoredBackground(port, *background, InstrumentLink); });
    if (status != ComStatus::Ok) {
        return StatusResult(status);
    }
    // Only the background sample and its origin change; the measured sample, the box and the
    // caption stay.
    AnalysisState.BackgroundSample = *background;
    AnalysisState.BackgroundOrigin =
        InstrumentOrigin(AnalysisState.BackgroundSample.Sample.Parameter.SerialNumber);
    // Status is Ok here, so this always gives "Done!".
    TCommandResult result = DoneOrStatus(status);
    result.Refresh = TRefresh::Analysis;
    result.Outcome = tr("Background read from instrument SN %1")
                         .arg(AnalysisState.BackgroundSample.Sample.Parameter.SerialNumber);
    return result;
}

TCommandResult TWorkstation::DownloadMemory(const QString& port, const QString& chosenPath,
                                            TDownloadProgress& progress) {
    // The chosen name is split at its last dot: "/data/run.vtb" gives folder "/data", base "run"
    // and extension ".vtb"; "a.tar.gz" gives base "a.tar" and ".gz"; a name without a dot gives an
    // empty extension.
    const QFileInfo info(chosenPath);
    const QString directory = info.path();
    const QString fileName = info.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString baseName = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);

    QString writeError;
    QStringList written;
    std::uint32_t stored = 0;
    bool cancelled = false;
    const TComStatus status = Exchange([&] {
        TComStatus s = ComBeginDownload(port, InstrumentLink);
        if (s != ComStatus::Ok) {
            return s;
        }
        // The progress display appears only after the download began; a failed begin returns
        // before Show, so Hide is not called either.
        progress.Show();
        std::uint32_t count = 0;
        // When the count cannot be read, the loop does not run and ComEndDownload is not sent.
        s = ComGetSampleCount(port, count, InstrumentLink);
        stored = count;
        QString lastName;
        // Every file starts from an all-zero record: calibration type 0,
        // empty comment.
        auto sample = std::make_unique<TSampleFile>();
        // The loop stops at the first failing select, read or write; a file that failed to write
        // is not in `written`.
        for (std::uint32_t i = 0; s == ComStatus::Ok && i < count; ++i) {
            s = ComSelectSample(port, i, InstrumentLink);
            if (s == ComStatus::Ok) {
                s = ComReadSampleFile(port, *sample, InstrumentLink);
            }
            if (s == ComStatus::Ok) {
                const std::uint16_t serial = sample->Sample.Parameter.SerialNumber;
                const std::uint32_t id = sample->Sample.Parameter.SampleID;
                // For example, serial 1234, ID 7, index 0, base "run" and extension ".vtb" give
                // "run_SN1234_ID7_0.vtb"; the index keeps names apart even when serial and ID
                // repeat.
                lastName = baseName + QStringLiteral("_SN") + QString::number(serial) +
                           QStringLiteral("_ID") + QString::number(id) + QStringLiteral("_") +
                           QString::number(i) + extension;
                const QString path = NativePath(directory + QLatin1Char('/') + lastName);
                if (!WriteSampleFile(path, *sample, writeError)) {
                    s = ComStatus::WriteFailed;
                } else {
                    written << lastName;
                }
            }
            // Progress is reported after each sample, a failed one included, as i + 1 of count.
            progress.ShowProgress(ClampToInt(i + 1), ClampToInt(count), lastName);
            // Cancelling is checked only after a sample that succeeded and not after the last one,
            // so a request during the last sample ends normally; the break leaves s at Ok, so the
            // download is still ended on the instrument.
            if (s == ComStatus::Ok && i + 1 < count && progress.CancelRequested()) {
                cancelled = true;
                break;
            }
        }
        progress.Hide();
        if (s == ComStatus::Ok) {
            s = ComEndDownload(port, InstrumentLink);
        }
        return s;
    });
    const QString folder = NativePath(directory);
    // The cancelled result needs ComEndDownload to have succeeded too; if it failed, the status
    // result below is given instead.
    if (status == ComStatus::Ok && cancelled) {
        TCommandResult result;
        result.Status = CommandNotRun;
        result.Messages
            << tr("Download cancelled after %1 of %2 samples.").arg(written.size()).arg(stored) +
                   QLatin1Char('\n') + WrittenFilesText(written, folder);
        result.Outcome = tr("%1 of %2 samples downloaded into %3, then cancelled")
                             .arg(written.size())
                             .arg(stored)
                             .arg(folder);
        return result;
    }
    // On failure the result is the status message alone; with no stored samples it is "Done!" with
    // no file list and no outcome.
    TCommandResult result = DoneOrStatus(status);
    if (status == ComStatus::Ok && !written.isEmpty()) {
        result.Messages.last() += QLatin1Char('\n') + WrittenFilesText(written, folder);
        result.Outcome = tr("%1 samples downloaded into %2").arg(written.size()).arg(folder);
    }
    return result;
}

// For example, three files give "3 files written into FOLDER:", then a line "first … last"; two
// files give both names in the same form.
QString TWorkstation::WrittenFilesText(const QStringList& written, const QString& folder) {
    if (written.isEmpty()) {
        return tr("No file was written.");
    }
    if (written.size() == 1) {
        return tr("1 file written into %1:").arg(folder) + QLatin1Char('\n') + written.first();
    }
    return tr("%1 files written into %2:").arg(written.size()).arg(folder) + QLatin1Char('\n') +
           written.first() + QStringLiteral(" \u2026 ") + written.last();
}

TCommandResult TWorkstation::ClearMemory(const QString& port) {
    const TComStatus status = Exchange([&] { return ComClearMemory(port, InstrumentLink); });
    // Busy gets its own message in place of the status text; every other status goes through
    // DoneOrStatus.
    if (status == ComStatus::Busy) {
        TCommandResult result;
        result.Status = CommandStatus(status);
        result.Messages << QCoreApplication::translate(
            "TWorkstation", "Can not clear memory during data download!");
        return result;
    }
    return DoneOrStatus(status);
}

TCommandResult TWorkstation::ResetSampleID(const QString& port) {
    return DoneOrStatus(Exchange([&] { return ComResetSampleID(port, InstrumentLink); }));
}

TCommandResult TWorkstation::ReadSpecConfiguration(const QString& port, TSpecConfig& config,
                                                   TPeakList& peakList) {
    // The reads go into locals, so `config` and `peakList` stay untouched unless both reads
    // succeed.
    TSpecConfig readConfig{};
    TPeakList readList{};
    const TComStatus status = Exchange([&] {
        TComStatus s = ComReadSpecConfig(port, readConfig, InstrumentLink);
        if (s == ComStatus::Ok) {
            s = ComReadPeakList(port, readList, InstrumentLink);
        }
        return s;
    });
    if (status != ComStatus::Ok) {
        return StatusResult(status);
    }
    config = readConfig;
    peakList = readList;
    // Success gives an Ok result with no messages and no refresh.
    return {};
}

TCommandResult TWorkstation::WriteSpecConfiguration(const QString& port,
                                                    const TSpecConfig& config) {
    return DoneOrStatus(Exchange([&] { return ComWriteSpecConfig(port, config, InstrumentLink); }));
}

TCommandResult TWorkstation::ReadInstrumentInfo(const QString& port, TInstrumentInfo* info) {
    TInstrumentInfo read{};
    const TComStatus status =
        Exchange([&] { return ComReadInstrumentInfo(port, read, InstrumentLink); });
    if (status != ComStatus::Ok) {
        return StatusResult(status);
    }
    // `info` is filled only on success and only when given; the message is the text of the
    // information read.
    if (info != nullptr) {
        *info = read;
    }
    TCommandResult result;
    result.Messages << InstrumentInfoText(read);
    return result;
}

namespace {

// Unlike DoneOrStatus, any failure gives the same CommunicationFailedMessage whatever the status;
// the status itself is kept in Status.
TCommandResult TransferResult(TComStatus status) {
    TCommandResult result;
    result.Status = CommandStatus(status);
    result.Messages << (status == ComStatus::Ok
                            ? QCoreApplication::translate("TWorkstation", "Done!")
                            : QCoreApplication::translate("TWorkstation",
                                                          CommunicationFailedMessage));
    return result;
}

} // namespace

TCommandResult TWorkstation::TransmitPeakList(const QString& port) {
    // The list is taken from the measured sample as it is when the command starts.
    const TPeakList list = AnalysisState.MeasuredSample.PeakList;
    return TransferResult(Exchange([&] { return ComWritePeakList(port, list, InstrumentLink); }));
}

TCommandResult TWorkstation::TransmitCalibration(const QString& port) {
    // The measured sample's whole detector calibration is passed; ComWriteEWCalibration sends it
    // to the instrument.
    const TDetectorCalibration calibration = AnalysisState.MeasuredSample.Calibration;
    return TransferResult(
        Exchange([&] { return ComWriteEWCalibration(port, calibration, InstrumentLink); }));
}

TCommandResult TWorkstation::TransmitEfficiency(const QString& port) {
    // Like TransmitCalibration, but the whole detector calibration is passed to ComWriteEfficiency
    // instead.
    const TDetectorCalibration calibration = AnalysisState.MeasuredSample.Calibration;
    return TransferResult(
        Exchange([&] { return ComWriteEfficiency(port, calibration, InstrumentLink); }));
}
