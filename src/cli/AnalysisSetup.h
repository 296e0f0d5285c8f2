// How `zkcli analyse` turns its options into an analysis state, shared by
// every command that works on the same state (printing, for one).
#pragma once

#include "workstation/Workstation.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QTextStream>

#include <optional>

// --background, --subtract, --uncertainties, --peaklist, --doublets and
// --trapezoid, with the help texts of `zkcli analyse`.
struct TAnalysisSetupOptions {
    QCommandLineOption Background, Subtract, Uncertainties, PeakList, Doublets, Trapezoid;
};
TAnalysisSetupOptions MakeAnalysisSetupOptions();

// Writes the messages of an operation to `err`, each after `prefix`.
void WriteMessages(const TCommandResult& result, QTextStream& err, const char* prefix = "");

enum class TSampleRole { Measured, Background };

// "Sample" -> "Open" of one file, or the file as the background sample;
// false (with the reason on `err`) when it does not exist, is not a ".vtb"
// file or cannot be read.
bool OpenSampleFile(TWorkstation& session, const QString& path, QTextStream& err,
                    TSampleRole role = TSampleRole::Measured);
// The outcome of opening `path` on `err`: a name that is not a sample file's
// (the operation did not run) or the operation's messages; true when opened.
bool ReportOpened(const TCommandResult& result, const QString& path, QTextStream& err);

// First step: opens the background (--background) and then `file` as the
// measured sample, sets "Background Subtraction" (--subtract; an unfitting
// background is named on `err` as a warning) and replaces the peak list
// (--peaklist). Gives std::nullopt to go on, or ExitCode::InputFailed after
// naming the file that could not be used.
std::optional<int> OpenAnalysisSamples(TWorkstation& session, const QCommandLineParser& parser,
                                       const TAnalysisSetupOptions& options, const QString& file,
                                       QTextStream& err);

// Second step: solves the doublets (--doublets) and the trapezoid peaks
// (--trapezoid all|I,J,...) and loads the uncertainty settings
// (--uncertainties; missing or unreadable settings leave the total
// uncertainties out, with a note; when `notesGiven` is given, a note already
// in it is not written again, so a run over several files gives it once).
// Gives std::nullopt to go on, or ExitCode::Usage after reporting a bad
// --trapezoid list.
std::optional<int> SolveAnalysis(TWorkstation& session, const QCommandLineParser& parser,
                                 const TAnalysisSetupOptions& options, const QString& command,
                                 QTextStream& err, QStringList* notesGiven = nullptr);
