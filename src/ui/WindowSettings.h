// The user's settings as the windows keep them: everything TUserSettings
// remembers, and the size and place of each window besides. Only the
// windows need these; zkcli and the logic use TUserSettings.
#pragma once

#include "core/UserSettings.h"

#include <QByteArray>
#include <QString>

class TWindowSettings : public TUserSettings {
public:
    using TUserSettings::TUserSettings;

    // The saved geometry (QWidget::saveGeometry) of the window named
    // `window`; empty when none, or when what is kept is no geometry.
    QByteArray WindowGeometry(const QString& window) const;
    void SetWindowGeometry(const QString& window, const QByteArray& geometry);
};
