#pragma once

#include <QStringList>
#include <QTextStream>

// `zkcli calibrate auto SAMPLE.vtb... [--lines natural|sources|peaklist|FILE]
// -o OUT [--json] [--decimal-point C]`: the automatic energy and peak-width
// calibration of each sample, printed as a table (or JSON) and written as
// the calibrated sample; `args` are the words after "auto".
int RunCalibrateAutoCommand(const QStringList& args, QTextStream& out, QTextStream& err);
