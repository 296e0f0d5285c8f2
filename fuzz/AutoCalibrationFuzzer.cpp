// The automatic calibration's peak search and line matching on arbitrary
// spectra. Layout of an input: a flags byte (bit 0: the spectrum has the
// energy calibration that follows; bits 1-2: the natural lines, the check
// sources, or the lines listed next), the channel count (16 bits, little
// endian), four floats of the energy calibration, for listed lines a count
// byte and that many float energies, then the counts as floats. The
// spectrum holds exactly the counts given, so a read beyond it is found by
// AddressSanitizer. A calibration it accepts is finite, names every line,
// and goes through the analysis run.
#include "FuzzUse.h"
#include "calibration/AutoCalibration.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class TReader {
public:
    TReader(const std::uint8_t* data, std::size_t size) : Data(data), Size(size) {}
    bool Take(void* out, std::size_t n) {
        if (Size - Used < n) {
            return false;
        }
        std::memcpy(out, Data + Used, n);
        Used += n;
        return true;
    }
    std::size_t Left() const { return Size - Used; }

private:
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Used = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TReader in(data, size);
    std::uint8_t flags = 0;
    std::uint16_t channels = 0;
    float ecal[4] = {};
    if (!in.Take(&flags, 1) || !in.Take(&channels, 2) || !in.Take(ecal, sizeof ecal)) {
        return 0;
    }
    TAutoCalibrationInput input;
    if (flags & 1) {
        input.Current = TEnergyCalibration{ecal[0], ecal[1], ecal[2], ecal[3]};
    }
    switch ((flags >> 1) & 3) {
    case 0:
        input.Lines = NaturalReferenceLines();
        break;
    case 1:
        input.Lines = SourceReferenceLines();
        break;
    default: {
        std::uint8_t count = 0;
        in.Take(&count, 1);
        for (int i = 0; i < count % 17; ++i) {
            float energy = 0;
            if (in.Take(&energy, sizeof energy)) {
                input.Lines.push_back({QStringLiteral("L"), energy});
            }
        }
    }
    }
    const std::size_t n = std::min<std::size_t>({channels, in.Left() / sizeof(float), MaxChannels});
    input.Counts.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        float v = 0;
        in.Take(&v, sizeof v);
        input.Counts[i] = v;
    }
    input.Offset = flags & 8 ? 7 : 0;

    for (const TSearchPeak& p : SearchPeaks(input.Counts)) {
        RequireFuzz(p.Position >= 0 && p.Position < static_cast<double>(n));
        RequireFuzz(p.Width > 0 && std::isfinite(p.Significance));
    }
    const TAutoCalibrationResult r = AutoCalibrate(input);
    RequireFuzz(r.Lines.size() <= input.Lines.size());
    if (!r.Ok) {
        RequireFuzz(!r.Message.isEmpty());
        return 0;
    }
    const TEnergyCalibration e = r.ECal;
    const TPeakWidthCalibration w = r.WCal;
    for (const double c : {double(e.C0), double(e.C1), double(e.C2), double(e.C3), double(w.W0),
                           double(w.W1), double(w.W2), r.RmsKeV}) {
        RequireFuzz(std::isfinite(c));
    }
    RequireFuzz(r.LinesFound() >= 3);
    for (const TAutoLine& l : r.Lines) {
        RequireFuzz(!l.Found || (l.Channel >= input.Offset - 1.0 &&
                                 l.Channel <= input.Offset + static_cast<double>(n) + 1));
    }
    // The calibrated spectrum through the analysis run.
    auto sample = std::make_unique<TSampleFile>(MakeFuzzBaseSample());
    sample->Sample.Spectrum.Size = static_cast<std::uint16_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        sample->Sample.Spectrum.Channel[i] = static_cast<float>(input.Counts[i]);
    }
    sample->Calibration.ECal = e;
    sample->Calibration.WCal = w;
    sample->CalibrationType = 0;
    AnalyseFuzzedSample(*sample);
    return 0;
}
