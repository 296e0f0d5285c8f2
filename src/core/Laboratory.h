// The laboratory that signs a protocol: its name, the lines of its address
// and the operator, kept for each user in the user's settings
// (TUserSettings::Laboratory) and printed in the protocol's header and
// signature line.
#pragma once

#include <QString>
#include <QStringList>

struct TLaboratory {
    QString Name;
    QStringList Address; // one entry per printed line, in order
    QString Operator;

    bool operator==(const TLaboratory&) const = default;
};

// The laboratory of `lines` as zkcli's --laboratory options and the
// laboratory dialog give them: the name first, then the address lines.
// Blanks around each text are dropped, and so are empty address lines.
TLaboratory LaboratoryOfLines(const QStringList& lines, const QString& operatorName);
