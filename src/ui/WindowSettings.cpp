/*
 * Keeps each window's geometry under "Windows/" plus its name in the inherited storage; any stored
 * value that is not a byte array reads back as empty.
 */
#include "ui/WindowSettings.h"

#include <QSettings>

namespace {

const QString WindowGroup = QStringLiteral("Windows/");

} // namespace

QByteArray TWindowSettings::WindowGeometry(const QString& window) const {
    const QVariant value = Storage().value(WindowGroup + window);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

void TWindowSettings::SetWindowGeometry(const QString& window, const QByteArray& geometry) {
    Storage().setValue(WindowGroup + window, geometry);
}
