// What the subcommands of zkcli share: exit codes, the parser set-up and
// the usage line, the decimal-point option and the console stand-ins for the
// program's windows.
#pragma once

#include "instrument/InstrumentOperations.h"

#include <QCommandLineParser>
#include <QJsonValue>
#include <QStringList>
#include <QTextStream>

#include <optional>

// Exit codes. The instrument commands exit with their status's value (1 to 6, 255).
namespace ExitCode {
inline constexpr int Ok = 0;
inline constexpr int FileNotUsed = 1;     // import, export, convert, calibrate: the file not used
inline constexpr int SomeFilesFailed = 1; // analyse: a file of several could not be used
inline constexpr int WriteFailed = 6;     // a file could not be written
inline constexpr int Usage = 64;          // wrong arguments
inline constexpr int InputFailed = 66;    // an input file could not be read
inline constexpr int NotConfirmed = 255;
} // namespace ExitCode

// The exit code table of --help and the user manual.
extern const char* const ExitCodeHelp;

// A parser for `zkcli <command>` with --help, the given description and
// positional arguments already added.
void SetUpParser(QCommandLineParser& parser, const QString& description);

// The help text of `parser` with the usage line starting "Usage: zkcli <command>".
QString HelpText(const QCommandLineParser& parser, const QString& command);

// The steps below give the exit code that ends the command, or std::nullopt
// when the command goes on.

// Parses `args` (the words after the command). On a usage error writes
// "zkcli <command>: <reason>", a blank line and the help to `err` and gives
// ExitCode::Usage; --help writes the help to `out` and gives Ok.
std::optional<int> ParseArguments(QCommandLineParser& parser, const QString& command,
                                  const QStringList& args, QTextStream& out, QTextStream& err);

// Reports a usage error found after parsing; returns ExitCode::Usage.
int UsageError(const QCommandLineParser& parser, const QString& command, const QString& reason,
               QTextStream& err);

// The --decimal-point option: one character that is not a digit, a sign or a
// letter; the locale's separator when the option is absent. False for a bad value.
bool DecimalPointOption(const QCommandLineParser& parser, const QCommandLineOption& option,
                        char& separator);
QCommandLineOption MakeDecimalPointOption();

// The separator of --decimal-point after parsing; ExitCode::Usage after
// reporting a bad value.
std::optional<int> ReadDecimalPoint(const QCommandLineParser& parser, const QString& command,
                                    const QCommandLineOption& option, char& separator,
                                    QTextStream& err);

// The prologue of every command with --decimal-point: ParseArguments, then
// ReadDecimalPoint. Goes on with `separator` set, or gives the exit code of
// the step that ended it.
std::optional<int> ParseCommand(QCommandLineParser& parser, const QString& command,
                                const QStringList& args, const QCommandLineOption& decimalPoint,
                                char& separator, QTextStream& out, QTextStream& err);

// Exactly one positional argument, the `kind` of file ("sample file"): goes
// on with `file` set, or gives ExitCode::Usage after reporting none or several.
std::optional<int> ReadOneFile(const QCommandLineParser& parser, const QString& command,
                               const QString& kind, QString& file, QTextStream& err);

// The prologue of a command on one file: ParseCommand, then ReadOneFile. Goes on with
// `separator` and `file` set, or gives the exit code of the step that ended it.
std::optional<int> ParseOneFileCommand(QCommandLineParser& parser, const QString& command,
                                       const QStringList& args,
                                       const QCommandLineOption& decimalPoint, const QString& kind,
                                       char& separator, QString& file, QTextStream& out,
                                       QTextStream& err);

// Whether a message from Qt is left off zkcli's standard error: Qt's own
// debug, info and warning messages (its "qt." categories, such as notes on
// fonts and the platform plugin) and the warnings of QStandardPaths about the
// session's runtime folder (XDG_RUNTIME_DIR), which say nothing about a
// command's result. Critical and fatal messages and messages of any other
// category are shown.
bool IsQtNoise(QtMsgType type, const char* category, const QString& message);

// Installs a message handler that drops IsQtNoise messages and hands every
// other one to the handler in place before. Call it before the application
// object is created, whose set-up is where most of the noise comes from.
// With QT_LOGGING_RULES set, every message is shown as before.
void SilenceQtNoise();

// Prints the progress of a download, one line per sample, to standard error.
class TConsoleProgress : public TDownloadProgress {
public:
    explicit TConsoleProgress(QTextStream& err) : Err(err) {}
    void Show() override {}
    void ShowProgress(int received, int total, const QString& fileName) override {
        Err << received << "/" << total << " " << fileName << Qt::endl;
    }
    void Hide() override {}

private:
    QTextStream& Err;
};

// A single-precision value as the JSON number of the shortest text that
// reads back to it ("0.1", not 0.10000000149011612).
QJsonValue SingleValue(float v);

// `text` as one paragraph whose lines break between words before they would
// run past `width` characters (a word longer than that stands alone).
QString WrapWords(const QString& text, int width);
