#include "ui/ExchangeBlocker.h"

#include "instrument/forms/DownloadStatusForm.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Whether `watched` belongs to a window that takes input while the program
// waits (the download progress window with its Cancel).
bool TakesInputWhileBusy(QObject* watched) {
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
        return widget->window()->property(InputWhileBusyProperty).toBool();
    }
    if (auto* window = qobject_cast<QWindow*>(watched)) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == window) {
                return top->property(InputWhileBusyProperty).toBool();
            }
        }
    }
    return false;
}

// Swallows user input for the whole application, but for the windows that
// take it while the program waits.
class TInputFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return !TakesInputWhileBusy(watched);
        case QEvent::Close:
            if (TakesInputWhileBusy(watched)) {
                return false;
            }
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

TInputFilter* Filter = nullptr;
int Depth = 0;

} // namespace

void TExchangeBlocker::Begin() {
    if (Depth++ > 0 || QCoreApplication::instance() == nullptr) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    Filter = new TInputFilter;
    QCoreApplication::instance()->installEventFilter(Filter);
    LetWindowsPaint();
}

void TExchangeBlocker::End() {
    if (Depth == 0 || --Depth > 0 || QCoreApplication::instance() == nullptr) {
        return;
    }
    // Input that arrived during the exchange is dropped, not replayed.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(Filter);
    delete Filter;
    Filter = nullptr;
    QApplication::restoreOverrideCursor();
}

void TExchangeBlocker::LetWindowsPaint() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    // While the filter is in place, input reaches only the windows that take
    // it while the program waits (a click on the download's Cancel shows at
    // once); the rest is dropped, as it would be at the end.
    QCoreApplication::processEvents(Filter != nullptr ? QEventLoop::AllEvents
                                                      : QEventLoop::ExcludeUserInputEvents);
}

bool TExchangeBlocker::Active() {
    return Depth > 0;
}
