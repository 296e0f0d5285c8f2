/*
 * Builds a TLaboratory from text lines: the first line, trimmed, is the name; the remaining
 * non-blank lines, trimmed, are the address; the operator name is trimmed.
 */
#include "core/Laboratory.h"

namespace {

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

TLaboratory LaboratoryOfLines(const QStringList& lines, const QString& operatorName) {
    TLaboratory lab;
    if (!lines.isEmpty()) {
        lab.Name = lines.first().trimmed();
        lab.Address = WithoutEmptyLines(lines.mid(1));
    }
    lab.Operator = operatorName.trimmed();
    return lab;
}
