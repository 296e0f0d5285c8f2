// Register entries built in code, a raw connection for looking under the
// register's interface, and a field-by-field comparison of versions.
#pragma once

#include "register/SqliteRegister.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// A version with every field set, the texts taken from `text`.
inline TEntryVersion FullVersion(const QString& text, int serial = 1234) {
    // Every field gets a value different from its default, with milliseconds in the timestamps and
    // fractional numbers, so a round trip that drops, rounds or truncates anything fails the
    // comparison; serial lets the find tests vary the detector serial number.
    TEntryVersion v;
    v.By = text;
    v.Why = text;
    v.Laboratory = {.Material = text,
                    .Customer = text,
                    .SampledAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC),
                    .Container = text,
                    .Operator = text,
                    .Remarks = text};
    TMeasurementData& m = v.Measurement;
    // Passing the length keeps all 16 bytes of the literal, not only those before the first zero
    // byte.
    m.SourceBytes = QByteArray("\x01\x00\xff record bytes", 16);
    m.SourceFormat = text;
    m.LiveTime = 3600.5;
    m.RealTime = 3700.25;
    m.Start = QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0, 125), Qt::UTC);
    // Larger than a signed 32-bit integer can hold, so storing the ID in a narrower column would
    // change it.
    m.SampleId = 4000000001LL;
    m.Description = text;
    m.Mass = 0.512;
    m.SerialNumber = serial;
    TAnalysisData& a = v.Analysis;
    a.Calibration.ECal = {0.5f, 2.25f, 1e-6f, -3e-9f};
    a.Calibration.WCal = {1.5f, 0.01f, 2e-7f};
    a.Calibration.RCal = {0.03f, -0.9f, 120.0f, 0.0004f};
    a.CalibrationType = 1;
    a.EnergyWidthOrigin = text;
    a.EfficiencyOrigin = text;
    a.PeakListOrigin = text;
    a.PeakList.Size = 2;
    // Copies seven bytes, the name and its terminating zero.
    std::memcpy(a.PeakList.Peak[0].Name, "Cs-137", 7);
    a.PeakList.Peak[0].Energy = 662;
    a.PeakList.Peak[0].Probability = 85.1f;
    a.PeakList.Peak[0].Limit = 50;
    // Six bytes: four characters, one byte outside ASCII and the terminating zero.
    std::memcpy(a.PeakList.Peak[1].Name, "K-40\xe4", 6);
    a.PeakList.Peak[1].Energy = 1461;
    a.PeakList.Peak[1].Probability = 10.66f;
    a.BackgroundReference = text;
    a.BackgroundSubtraction = true;
    a.SolveDoublets = true;
    a.Uncertainties = {{0.01, 0.05, 0.03, 2.0}, true};
    // Two lines cover both shapes: the first has every optional filled, the second leaves Code and
    // TotalUncertainty empty, with an Error of -1 and empty ReportText, so both present and absent
    // values must survive storage.
    v.Lines = {{.Index = 0,
                .Name = text,
                .Energy = 661.66,
                .Activity = 123.5,
                .Error = 7.25,
                .Area = 4567,
                .Code = 0,
                .TotalUncertainty = 9.5,
                .Source = text,
                .ReportText = text},
               {.Index = 1,
                .Name = QStringLiteral("K-40"),
                .Energy = 1460.8,
                .Activity = 3.5,
                .Error = -1,
                .Area = 12,
                .Code = std::nullopt,
                .TotalUncertainty = std::nullopt,
                .Source = QStringLiteral("trapezoid"),
                .ReportText = QString()}};
    return v;
}

// Wraps a first version in a new entry; Id stays default, CreatedAt stays default unless given,
// and the same text fills Host and Operator.
inline TNewEntry NewEntry(const TEntryVersion& first, const QString& text = QStringLiteral("x"),
                          const QDateTime& createdAt = {}) {
    return {.Id = {}, .CreatedAt = createdAt, .Host = text, .Operator = text, .First = first};
}

// Compares everything a register stores of a version but its number and time.
inline void ExpectSameVersion(const TEntryVersion& a, const TEntryVersion& b,
                              bool withBytesAndLines = true) {
    EXPECT_EQ(a.By, b.By);
    EXPECT_EQ(a.Why, b.Why);
    EXPECT_EQ(a.Laboratory.Material, b.Laboratory.Material);
    EXPECT_EQ(a.Laboratory.Customer, b.Laboratory.Customer);
    EXPECT_EQ(a.Laboratory.SampledAt, b.Laboratory.SampledAt);
    EXPECT_EQ(a.Laboratory.Container, b.Laboratory.Container);
    EXPECT_EQ(a.Laboratory.Operator, b.Laboratory.Operator);
    EXPECT_EQ(a.Laboratory.Remarks, b.Laboratory.Remarks);
    const TMeasurementData& m = a.Measurement;
    const TMeasurementData& n = b.Measurement;
    // With withBytesAndLines false the raw bytes are not compared, but the hash below still is.
    if (withBytesAndLines) {
        EXPECT_EQ(m.SourceBytes, n.SourceBytes);
    }
    // The stored hash of b must be the SHA-256 hex of a's bytes, computed here; a's own
    // SourceSha256 is never consulted.
    EXPECT_EQ(n.SourceSha256,
              QString::fromLatin1(
                  QCryptographicHash::hash(m.SourceBytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(m.SourceFormat, n.SourceFormat);
    EXPECT_EQ(m.LiveTime, n.LiveTime);
    EXPECT_EQ(m.RealTime, n.RealTime);
    EXPECT_EQ(m.Start, n.Start);
    EXPECT_EQ(m.SampleId, n.SampleId);
    EXPECT_EQ(m.Description, n.Description);
    EXPECT_EQ(m.Mass, n.Mass);
    EXPECT_EQ(m.SerialNumber, n.SerialNumber);
    const TAnalysisData& x = a.Analysis;
    const TAnalysisData& y = b.Analysis;
    // Calibration, peak list and uncertainty setup are compared as raw memory, byte for byte.
    EXPECT_EQ(0, std::memcmp(&x.Calibration, &y.Calibration, sizeof x.Calibration));
    EXPECT_EQ(x.CalibrationType, y.CalibrationType);
    EXPECT_EQ(x.EnergyWidthOrigin, y.EnergyWidthOrigin);
    EXPECT_EQ(x.EfficiencyOrigin, y.EfficiencyOrigin);
    EXPECT_EQ(x.PeakListOrigin, y.PeakListOrigin);
    EXPECT_EQ(0, std::memcmp(&x.PeakList, &y.PeakList, sizeof x.PeakList));
    EXPECT_EQ(x.BackgroundReference, y.BackgroundReference);
    EXPECT_EQ(x.BackgroundSubtraction, y.BackgroundSubtraction);
    EXPECT_EQ(x.SolveDoublets, y.SolveDoublets);
    EXPECT_EQ(x.SolveTrapezoid, y.SolveTrapezoid);
    EXPECT_EQ(x.Uncertainties.UncertaintySetupValid, y.Uncertainties.UncertaintySetupValid);
    EXPECT_EQ(0, std::memcmp(&x.Uncertainties.UncertaintySetup, &y.Uncertainties.UncertaintySetup,
                             sizeof(TUncertainties)));
    // Lines are skipped together with the bytes.
    if (!withBytesAndLines) {
        return;
    }
    // A size mismatch aborts only this helper, so the loop below never indexes past b.Lines.
    ASSERT_EQ(a.Lines.size(), b.Lines.size());
    for (std::size_t i = 0; i < a.Lines.size(); ++i) {
        const TLineResult& p = a.Lines[i];
        const TLineResult& q = b.Lines[i];
        EXPECT_EQ(p.Index, q.Index);
        EXPECT_EQ(p.Name, q.Name);
        EXPECT_EQ(p.Energy, q.Energy);
        EXPECT_EQ(p.Activity, q.Activity);
        EXPECT_EQ(p.Error, q.Error);
        EXPECT_EQ(p.Area, q.Area);
        EXPECT_EQ(p.Code, q.Code);
        EXPECT_EQ(p.TotalUncertainty, q.TotalUncertainty);
        EXPECT_EQ(p.Source, q.Source);
        EXPECT_EQ(p.ReportText, q.ReportText);
    }
}

// Runs `use` on a plain SQLite connection to `path`, outside the register.
inline void WithRawConnection(const QString& path, const std::function<void(QSqlDatabase&)>& use) {
    // A fresh UUID as connection name keeps this connection apart from any other named one in the
    // process.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        use(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

inline void ExecRaw(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    // A failed statement fails the test and reports SQLite's error text.
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
}
