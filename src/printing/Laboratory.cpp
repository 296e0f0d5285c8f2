/*
 * Reads and writes the laboratory block of a settings store under one group, and builds a
 * laboratory from plain lines. All three paths trim the name and the operator and pass the address
 * through the same blank-line filter, so each gives the same normalised shape.
 */
#include "printing/Laboratory.h"

#include <QSettings>

namespace {

const QString Group = QStringLiteral("Laboratory");

// Keeps each line trimmed, in order, and drops lines that are empty or only whitespace. For
// example {" a ", "  ", "b"} gives {"a", "b"}.
QStringList WithoutEmptyLines(const QStringList& lines) {
    QStringList kept;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty()) {
            kept << line.trimmed();
        }
    }
    return kept;
}

} // namespace

TLaboratory ReadLaboratory(QSettings& settings) {
    // beginGroup prefixes every key with the group until endGroup, so the two calls must stay
    // paired or the caller's later keys land inside the group.
    settings.beginGroup(Group);
    TLaboratory lab;
    lab.Name = settings.value(QStringLiteral("Name")).toString().trimmed();
    lab.Address = WithoutEmptyLines(settings.value(QStringLiteral("Address")).toStringList());
    lab.Operator = settings.value(QStringLiteral("Operator")).toString().trimmed();
    settings.endGroup();
    return lab;
}

bool WriteLaboratory(QSettings& settings, const TLaboratory& laboratory, QString& error) {
    settings.beginGroup(Group);
    settings.setValue(QStringLiteral("Name"), laboratory.Name.trimmed());
    settings.setValue(QStringLiteral("Address"), WithoutEmptyLines(laboratory.Address));
    settings.setValue(QStringLiteral("Operator"), laboratory.Operator.trimmed());
    settings.endGroup();
    // sync flushes to storage now, so that status() reports a failed write here rather than later.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        error = QStringLiteral("The settings could not be written to %1.").arg(settings.fileName());
        return false;
    }
    return true;
}

TLaboratory LaboratoryOfLines(const QStringList& lines, const QString& operatorName) {
    TLaboratory lab;
    // With no lines, the name and address stay empty. The first line is taken as the name even
    // when it is blank.
    if (!lines.isEmpty()) {
        lab.Name = lines.first().trimmed();
        lab.Address = WithoutEmptyLines(lines.mid(1));
    }
    lab.Operator = operatorName.trimmed();
    return lab;
}
