// Windows on a small screen (or at a large scale factor): each window larger
// than 780 x 440 may become that small. Its views give up the room; no
// control leaves the window or comes to overlap another, every button keeps
// its size and every caption fits, in English and in German; back at the
// reference size the reference layout returns. The program opens them no
// larger than the screen.
#include "GrowthChecks.h"
#include "ScriptedPrompt.h"
#include "analysis/forms/DoubletSolverForm.h"
#include "calibration/forms/AutoCalibrationForm.h"
#include "calibration/forms/CalibrationToolForm.h"
#include "calibration/forms/EfficiencyForm.h"
#include "library/forms/LibraryForm.h"
#include "ui/PaekAnalyserForm.h"
#include "ui/ProgramStart.h"
#include "ui/WindowFonts.h"
#include "ui/WindowSettings.h"
#include "widgets/Growth.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr QSize Smallest(780, 440);

struct TWindows {
    ScriptedPrompt Prompt;
    TLibraryForm Library{Prompt, '.'};
    TCalibrationToolForm Calibration{Prompt, '.'};
    TDoubletSolverForm Doublet;
    TEfficiencyForm Efficiency{Prompt, Library, '.'};
    TAutoCalibrationForm Automatic{Prompt, '.'};
};

using TPick = std::function<QWidget*(TWindows&)>;

// A window of the table: how to pick it, its reference size and the views
// that give up the room (each is smaller at 780 x 440).
struct TSmallWindow {
    TPick Pick;
    QSize Reference;
    QStringList Views;
};

// A label's or a check box's caption fits when the control is as wide as
// its size hint; a push button's (whose hint has a least width) when its
// text and its frame fit.
bool CaptionFits(QWidget* control) {
    if (auto* push = qobject_cast<QPushButton*>(control)) {
        const int margins = 2 * push->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        return push->text().isEmpty() ||
               push->fontMetrics().horizontalAdvance(push->text()) + margins <= push->width();
    }
    if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control)) {
        return control->sizeHint().width() <= control->width();
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(TSmallWindow)

class SmallScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LoadWindowFonts(); }

    void windowsBecomeSmall_data() {
        QTest::addColumn<TSmallWindow>("window");
        QTest::addColumn<bool>("german");
        const QList<QPair<const char*, TSmallWindow>> windows = {
            {"calibration tool",
             {[](TWindows& w) -> QWidget* { return &w.Calibration; },
              QSize(1043, 597),
              {"SpectrumPaintBox", "PeakPaintBox", "RegressionPaintBox"}}},
            {"doublet solver",
             {[](TWindows& w) -> QWidget* { return &w.Doublet; },
              QSize(1019, 434),
              {"DoubletPaintBox"}}},
            {"efficiency",
             {[](TWindows& w) -> QWidget* { return &w.Efficiency; },
              QSize(792, 520),
              {"CurvePaintBox"}}},
            {"automatic calibration",
             {[](TWindows& w) -> QWidget* { return &w.Automatic; },
              QSize(860, 640),
              {"SpectrumPaintBox", "LinesGrid"}}},
        };
        for (const auto& [name, window] : windows) {
            QTest::addRow("%s, English", name) << window << false;
            QTest::addRow("%s, German", name) << window << true;
        }
    }

    void windowsBecomeSmall() {
        QFETCH(TSmallWindow, window);
        QFETCH(bool, german);
        QTranslator catalogue; // leaves the application when it goes
        if (german) {
            QVERIFY(catalogue.load(QString(GermanCatalogue)));
            QVERIFY(QCoreApplication::installTranslator(&catalogue));
        }
        TWindows windows;
        QWidget& form = *window.Pick(windows);
        QCOMPARE(form.size(), window.Reference);
        QVERIFY(form.minimumWidth() <= Smallest.width());
        QVERIFY(form.minimumHeight() <= Smallest.height());

        const QList<QWidget*> controls =
            form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QMap<QWidget*, QSize> reference;
        for (QWidget* c : controls) {
            reference[c] = c->size();
        }
        const QString shot =
            QString("%1/%2-%3").arg(ZK_TEST_OUTPUT_DIR, form.objectName(), german ? "de" : "en");
        QVERIFY(CheckGrowth(form, Smallest - window.Reference, [&] {
            form.grab().save(shot + "-small.png");
            bool ok = form.size() == Smallest;
            for (QWidget* c : controls) {
                if (!CaptionFits(c)) {
                    qWarning() << c->objectName() << "cuts its caption at" << c->width();
                    ok = false;
                }
                if (qobject_cast<QAbstractButton*>(c) && c->size() != reference[c]) {
                    qWarning() << c->objectName() << "changed its size";
                    ok = false;
                }
            }
            for (const QString& name : window.Views) {
                QWidget* view = form.findChild<QWidget*>(name);
                if (view->width() >= reference[view].width() &&
                    view->height() >= reference[view].height()) {
                    qWarning() << name << "gave up no room";
                    ok = false;
                }
            }
            return ok;
        }));
        form.grab().save(shot + "-reference.png");
    }

    // A window larger than its screen (or restored from a larger one) comes
    // down to the screen, not below its minimum, and is moved onto it; one
    // that fits stays where the user put it, even partly off the screen.
    void aWindowFitsIntoItsScreen() {
        TWindows windows;
        QWidget& form = windows.Calibration;
        const QRect available = form.screen()->availableGeometry();
        form.resize(Smallest);
        form.move(available.topLeft() + QPoint(-13, 1));
        FitIntoScreen(&form);
        QCOMPARE(form.size(), Smallest);
        QCOMPARE(form.pos(), available.topLeft() + QPoint(-13, 1));

        form.resize(available.size() + QSize(500, 400));
        form.move(available.topLeft() + QPoint(300, 200));
        FitIntoScreen(&form);
        QVERIFY(form.width() < available.width());
        QVERIFY(form.height() < available.height());
        QVERIFY(form.width() >= Smallest.width() && form.height() >= Smallest.height());
        QVERIFY(available.contains(QRect(form.pos(), form.size())));
    }

    // The program opens each of these windows, and the main window, no
    // larger than the screen, whether at its reference size or at the size
    // remembered from a larger screen.
    void theProgramOpensWindowsWithinTheScreen() {
        QTemporaryDir dir;
        TWindowSettings settings(dir.filePath("settings.ini"));
        ScriptedPrompt prompt;
        {
            TWindows larger;
            larger.Efficiency.resize(2000, 1500);
            settings.SetWindowGeometry("TEfficiencyForm", larger.Efficiency.saveGeometry());
        }
        auto w = CreateProgramWindows(prompt, TInstrumentLink(), &settings);
        w->Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->Main.get()));
        const QRect available = w->Main->screen()->availableGeometry();
        QVERIFY2(available.width() < 1043, "the test screen is wider than the calibration tool");
        QVERIFY(w->Main->width() <= available.width());
        QVERIFY(w->Main->centralWidget()->width() >= 780);
        for (QWidget* window : std::initializer_list<QWidget*>{w->CalibrationTool, w->Efficiency}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QVERIFY2(window->width() < available.width() && window->height() < available.height(),
                     qPrintable(window->objectName()));
            QVERIFY(window->width() >= Smallest.width() && window->height() >= Smallest.height());
            window->hide();
        }
    }
};

QTEST_MAIN(SmallScreenTest)
#include "SmallScreenTest.moc"
