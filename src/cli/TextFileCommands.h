// `zkcli import` and `zkcli export`: spectrum text files as "Sample" ->
// "Import" and "Export" read and write them; `zkcli convert` from one
// spectrum file format into another.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// `zkcli import FILE [-o OUT.vtb] [--into SAMPLE.vtb] [--json] [--decimal-point C]`;
// `args` are the words after "import".
int RunImportCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// `zkcli export SAMPLE.vtb -o OUT.SPA [--decimal-point C]`.
int RunExportCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// `zkcli convert IN OUT [--format F] [--decimal-point C]`.
int RunConvertCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// The choices of `--format` as the help and messages of export and convert
// list them, from the format table: "spa, spe, n42 or csv".
QString FormatOptionChoices();
