// Checks of a window that grows: grown, its controls stay inside it and do
// not come to overlap; back at its reference size every control has its
// reference geometry again.
#pragma once

#include <QApplication>
#include <QMap>
#include <QRect>
#include <QWidget>
#include <QtTest>

#include <functional>

// Resizes `window` (at its reference size) by `extra`, checks the grown
// layout, runs `check` on it and returns the window to its reference size.
// Fails the calling Qt test on a breach (call through QVERIFY).
inline bool CheckGrowth(QWidget& window, QSize extra, const std::function<bool()>& check) {
    // A hidden window takes its resize events only when shown.
    const bool hidden = !window.isVisible();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    const QSize reference = window.size();
    const QList<QWidget*> controls =
        window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QMap<QWidget*, QRect> before;
    for (QWidget* c : controls) {
        before[c] = c->geometry();
    }
    window.resize(reference + extra);
    if (!QTest::qWaitFor([&] { return window.size() == reference + extra; })) {
        qWarning() << "window did not grow to" << reference + extra;
        return false;
    }
    const QRect inside(QPoint(0, 0), window.size());
    for (QWidget* a : controls) {
        if (!inside.contains(a->geometry())) {
            qWarning() << a->objectName() << a->geometry() << "leaves the window";
            return false;
        }
        for (QWidget* b : controls) {
            if (a < b && !before[a].intersects(before[b]) &&
                a->geometry().intersects(b->geometry())) {
                qWarning() << a->objectName() << "and" << b->objectName() << "overlap";
                return false;
            }
        }
    }
    const bool ok = check();
    window.resize(reference);
    if (!QTest::qWaitFor([&] { return window.size() == reference; })) {
        qWarning() << "window did not return to" << reference;
        return false;
    }
    for (QWidget* c : controls) {
        if (c->geometry() != before[c]) {
            qWarning() << c->objectName() << c->geometry() << "is not back at" << before[c];
            return false;
        }
    }
    if (hidden) {
        window.hide();
    }
    return ok;
}
