/*
 * Holds what the zkcli subcommands share: the exit-code table text, a filter on Qt's log messages,
 * parser set-up and help text, a chain of parsing steps and two formatting helpers. The parsing
 * steps return std::nullopt to go on, or an exit code to stop with. ParseOneFileCommand runs
 * ParseCommand (ParseArguments, then ReadDecimalPoint) and then ReadOneFile, and returns the first
 * exit code any step gives.
 */
#include "cli/CliSupport.h"

#include "core/NumberFormat.h"

#include <QRegularExpression>

#include <charconv>

const char* const ExitCodeHelp =
    "Exit codes:\n"
    "  0    done\n"
    "  1    instrument: port not available; import/export/locate/calibrate: the\n"
    "       file could not be used (a sample file gives 66); analyse with several\n"
    "       files: one of them could not be used\n"
    "  2    instrument: time-out\n"
    "  3    instrument: memory access failed\n"
    "  4    instrument: busy (measuring or downloading)\n"
    "  5    instrument: unexpected response\n"
    "  6    a file could not be written\n"
    "  64   usage error (wrong arguments)\n"
    "  66   an input file could not be read, or a sample file holds no sample\n"
    "  255  not confirmed, or configuration values refused\n";

namespace {

// The handler that was in place before SilenceQtNoise. While it is null, FilterQtNoise drops every
// message.
QtMessageHandler ShownMessages = nullptr;

void FilterQtNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!IsQtNoise(type, context.category, message) && ShownMessages) {
        ShownMessages(type, context, message);
    }
}

} // namespace

bool IsQtNoise(QtMsgType type, const char* category, const QString& message) {
    // Critical and fatal messages are never treated as noise, whatever their category.
    if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg) {
        return false;
    }
    // Any "qt." category counts as noise, such as "qt.qpa.fonts"; "default" and every other
    // category do not.
    if (category && qstrncmp(category, "qt.", 3) == 0) {
        return true;
    }
    return message.startsWith(QLatin1String("QStandardPaths: "));
}

void SilenceQtNoise() {
    // Whoever turns Qt's logging on wants to read it.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) {
        return;
    }
    // The previous handler is kept so that messages which are not noise reach it unchanged.
    ShownMessages = qInstallMessageHandler(FilterQtNoise);
}

void SetUpParser(QCommandLineParser& parser, const QString& description) {
    parser.setApplicationDescription(description);
    // With this mode "-json" is read as "--json" instead of the single-letter flags j, s, o, n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
}

// For example, a first line "Usage: /path/zkcli [options] FILE" becomes "Usage: zkcli locate
// [options] FILE". Without " [", the search starts at index 7, just after "Usage: ", so the space
// ending the executable's path is found instead of the one after "Usage:".
QString HelpText(const QCommandLineParser& parser, const QString& command) {
    QString text = parser.helpText();
    // The parser names the executable by its path; show how it is called.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    QString first = text.left(end);
    const qsizetype options = first.indexOf(QLatin1String(" ["));
    const qsizetype space = options >= 0 ? options : first.indexOf(QLatin1Char(' '), 7);
    first = QStringLiteral("Usage: zkcli ") + command + (space >= 0 ? first.mid(space) : QString());
    text = first + text.mid(end);
    // -h and --help only; the parser's help option also lists -?.
    text.replace(QLatin1String("-?, -h, --help"), QLatin1String("-h, --help"));
    // This removes the --help-all line together with the newline before it. The expression is
    // static, so it is compiled once.
    static const QRegularExpression helpAll(QStringLiteral("\\n *--help-all [^\\n]*"));
    text.remove(helpAll);
    return text + QLatin1Char('\n') + QString::fromLatin1(ExitCodeHelp);
}

std::optional<int> ParseArguments(QCommandLineParser& parser, const QString& command,
                                  const QStringList& args, QTextStream& out, QTextStream& err) {
    // parse() treats its first word as the program name, so "zkcli" is put in front of the
    // arguments.
    if (!parser.parse(QStringList{QStringLiteral("zkcli")} + args)) {
        return UsageError(parser, command, parser.errorText(), err);
    }
    // Help is checked only after a successful parse, so "--help --bogus" is reported as a usage
    // error.
    if (parser.isSet(QStringLiteral("help"))) {
        out << HelpText(parser, command);
        out.flush();
        return ExitCode::Ok;
    }
    return std::nullopt;
}

int UsageError(const QCommandLineParser& parser, const QString& command, const QString& reason,
               QTextStream& err) {
    err << "zkcli " << command << ": " << reason << "\n\n" << HelpText(parser, command);
    err.flush();
    return ExitCode::Usage;
}

QCommandLineOption MakeDecimalPointOption() {
    return QCommandLineOption(
        QStringLiteral("decimal-point"),
        QStringLiteral("Decimal separator of numbers read and written (default: the locale's)."),
        QStringLiteral("C"));
}

// The value must be a single printable ASCII character (0x21 to 0x7E) that is not a letter, a
// digit, '+' or '-'. So "," or ";" is accepted, while "e", a space or "::" is refused.
bool DecimalPointOption(const QCommandLineParser& parser, const QCommandLineOption& option,
                        char& separator) {
    if (!parser.isSet(option)) {
        separator = LocaleDecimalSeparator();
        return true;
    }
    const QString value = parser.value(option);
    if (value.size() != 1) {
        return false;
    }
    const QChar c = value[0];
    if (c.unicode() < 0x21 || c.unicode() > 0x7E || c.isLetterOrNumber() || c == QLatin1Char('+') ||
        c == QLatin1Char('-')) {
        return false;
    }
    separator = static_cast<char>(c.unicode());
    return true;
}

std::optional<int> ReadDecimalPoint(const QCommandLineParser& parser, const QString& command,
                                    const QCommandLineOption& option, char& separator,
                                    QTextStream& err) {
    if (DecimalPointOption(parser, option, separator)) {
        return std::nullopt;
    }
    return UsageError(
        parser, command,
        QStringLiteral("--decimal-point takes one character that is not a digit, sign or letter"),
        err);
}

std::optional<int> ReadOneFile(const QCommandLineParser& parser, const QString& command,
                               const QString& kind, QString& file, QTextStream& err) {
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        return UsageError(parser, command,
                          (files.isEmpty() ? QStringLiteral("no %1 given")
                                           : QStringLiteral("more than one %1 given"))
                              .arg(kind),
                          err);
    }
    file = files[0];
    return std::nullopt;
}

std::optional<int> ParseOneFileCommand(QCommandLineParser& parser, const QString& command,
                                       const QStringList& args,
                                       const QCommandLineOption& decimalPoint, const QString& kind,
                                       char& separator, QString& file, QTextStream& out,
                                       QTextStream& err) {
    if (const std::optional<int> code =
            ParseCommand(parser, command, args, decimalPoint, separator, out, err)) {
        return code;
    }
    return ReadOneFile(parser, command, kind, file, err);
}

std::optional<int> ParseCommand(QCommandLineParser& parser, const QString& command,
                                const QStringList& args, const QCommandLineOption& decimalPoint,
                                char& separator, QTextStream& out, QTextStream& err) {
    if (const std::optional<int> code = ParseArguments(parser, command, args, out, err)) {
        return code;
    }
    return ReadDecimalPoint(parser, command, decimalPoint, separator, err);
}

// The float overload of std::to_chars writes the shortest text that reads back to the same float,
// such as "0.1" for 0.1f. Reading that text as a double gives 0.1, whereas widening the float
// directly would give 0.10000000149011612.
QJsonValue SingleValue(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QJsonValue(QString::fromLatin1(buf, r.ptr - buf).toDouble());
}

QString WrapWords(const QString& text, int width) {
    QString wrapped;
    qsizetype lineStart = 0;
    const QStringList words = text.simplified().split(QLatin1Char(' '));
    for (const QString& word : words) {
        // The current line is still empty, so the word goes on it whatever its length; this is how
        // an over-long word comes to stand alone.
        if (wrapped.size() == lineStart) {
            wrapped += word;
        } else if (wrapped.size() - lineStart + 1 + word.size() <= width) {
            wrapped += QLatin1Char(' ') + word;
        } else {
            wrapped += QLatin1Char('\n');
            lineStart = wrapped.size();
            wrapped += word;
        }
    }
    return wrapped;
}
