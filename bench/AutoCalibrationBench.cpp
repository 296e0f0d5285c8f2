// Cost of the automatic calibration of a 4096-channel soil spectrum (the
// example sample): peak search, matching by the pattern (the calibration is
// removed first) and near the sample's own, both fits and the width
// measurements through the ROI evaluation. It must stay below 20 ms.
#include "calibration/AutoCalibration.h"
#include "core/SampleFiles.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<TSampleFile> Soil4096() {
    auto sample = std::make_unique<TSampleFile>();
    QString error;
    if (!ReadSampleFile(QStringLiteral(ZK_BENCH_EXAMPLES_DIR "/Soil_4096.vtb"), *sample, error)) {
        return nullptr;
    }
    return sample;
}

void RunAutoCalibration(benchmark::State& state, bool keepCalibration) {
    const auto sample = Soil4096();
    if (!sample) {
        state.SkipWithError("examples/Soil_4096.vtb cannot be read");
        return;
    }
    if (!keepCalibration) {
        sample->Calibration.ECal = {};
    }
    const TAutoCalibrationInput input = AutoCalibrationInputOf(*sample, NaturalReferenceLines());
    bool ok = true;
    for (auto _ : state) {
        const TAutoCalibrationResult r = AutoCalibrate(input);
        ok = ok && r.Ok;
        benchmark::DoNotOptimize(r.ECal);
    }
    if (!ok) {
        state.SkipWithError("the soil spectrum was not calibrated");
    }
}

void BM_AutoCalibration4096WithCalibration(benchmark::State& state) {
    RunAutoCalibration(state, true);
}
BENCHMARK(BM_AutoCalibration4096WithCalibration)->Unit(benchmark::kMillisecond);

void BM_AutoCalibration4096ByPattern(benchmark::State& state) {
    RunAutoCalibration(state, false);
}
BENCHMARK(BM_AutoCalibration4096ByPattern)->Unit(benchmark::kMillisecond);

} // namespace
