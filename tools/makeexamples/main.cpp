// zkmakeexamples OUTPUT_DIR: writes the example sample files, the matching
// background, a reference-source measurement, the uncertainty settings and the example peak lists
// into OUTPUT_DIR (created when missing). The output is the same on every run.
#include "ExampleSpectra.h"

#include "core/SampleFiles.h"

#if __has_include("PeakLists.h")
#include "PeakLists.h"
// Defined only when PeakLists.h can be included, so the peak-list step at the end of main is
// compiled in only then.
#define ZK_HAVE_EXAMPLE_PEAK_LISTS 1
#endif

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

// On failure prints the error WriteSampleFile reported to stderr and returns false, letting main
// stop.
bool Write(const QDir& dir, const QString& name, const TSampleFile& sample) {
    QString error;
    if (!WriteSampleFile(dir.filePath(name), sample, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The argument list includes the program name, so exactly one argument, the output directory,
    // is accepted; otherwise exit code 1.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zkmakeexamples OUTPUT_DIR\n");
        return 1;
    }
    QDir dir(args[1]);
    // mkpath creates the directory with any missing parents and also succeeds when it already
    // exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(args[1]));
        return 2;
    }
    // The || chain stops at the first failed write, so the later files are not written.
    if (!Write(dir, QStringLiteral("Soil_4096.vtb"), MakeExampleSample(Soil4096Example())) ||
        !Write(dir, QStringLiteral("Background_4096.vtb"),
               MakeExampleSample(Background4096Example())) ||
        !Write(dir, QStringLiteral("Soil_1024.vtb"), MakeExampleSample(Soil1024Example())) ||
        !Write(dir, QStringLiteral("Reference_4096.vtb"),
               MakeExampleSample(Reference4096Example()))) {
        return 2;
    }
    QString error;
    if (!WriteFileAtomically(dir.filePath(QStringLiteral("UncertaintySettings.usf")),
                             ExampleUncertaintySettings(0.01, 0.05, 0.03, 2), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
#ifdef ZK_HAVE_EXAMPLE_PEAK_LISTS
    // The peak-list writer reports failure by exception rather than a return value, so it is
    // caught and mapped to exit code 2.
    try {
        WriteExamplePeakLists(dir.path());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
#endif
    return 0;
}
