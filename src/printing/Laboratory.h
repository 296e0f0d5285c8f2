// The laboratory that signs a protocol: its name, the lines of its address
// and the operator, kept for each user in the user's settings (an INI file
// in the user's configuration folder) and printed in the protocol's header
// and signature line.
#pragma once

#include "core/UserSettings.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

struct TLaboratory {
    QString Name;
    QStringList Address; // one entry per printed line, in order
    QString Operator;

    bool operator==(const TLaboratory&) const = default;
};

// Reads the laboratory from `settings` (group "Laboratory"); absent keys
// give empty texts. Address lines that are empty are left out.
TLaboratory ReadLaboratory(QSettings& settings);

// Writes `laboratory` into `settings` (group "Laboratory"), replacing what was
// kept before; empty address lines are left out. Returns false with `error`
// set when the settings could not be written.
bool WriteLaboratory(QSettings& settings, const TLaboratory& laboratory, QString& error);

// The laboratory of `lines` as zkcli's --laboratory options give them: the
// name first, then the address lines.
TLaboratory LaboratoryOfLines(const QStringList& lines, const QString& operatorName);
