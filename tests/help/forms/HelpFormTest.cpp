// The help window: contents, a page chosen from them or followed by a link,
// the search with its hits, and a picture of the window.
#include "help/forms/HelpForm.h"
#include "help/UserManual.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <QtTest>

class HelpFormTest : public QObject {
    Q_OBJECT

private slots:
    // The form opens on ManualStartPage with one contents row per ManualContents entry, and the
    // start page is expected to show the demo command line.
    void contentsOpenTheirPages() {
        THelpForm form;
        QCOMPARE(form.ContentsListBox->count(), ManualContents().size());
        QCOMPARE(form.CurrentPage(), QString(ManualStartPage));
        QVERIFY(form.PageBrowser->toPlainText().contains("zksim --demo"));

        // The last contents row is taken to be the glossary. Emitting itemClicked by hand stands
        // in for a mouse click, after setCurrentItem, so the current row and the clicked row
        // agree.
        const int glossary = ManualContents().size() - 1;
        QListWidgetItem* item = form.ContentsListBox->item(glossary);
        form.ContentsListBox->setCurrentItem(item);
        emit form.ContentsListBox->itemClicked(item);
        QCOMPARE(form.CurrentPage(), QString("glossary.html"));
        QVERIFY(form.PageBrowser->toPlainText().contains("Wrong Sigma!"));

        // A link inside the manual selects its page in the contents.
        QVERIFY(form.ShowTopic("start.html"));
        // Setting the browser's source directly is how a followed link arrives, so the contents
        // row has to follow the page rather than the other way round.
        form.PageBrowser->setSource(QUrl("qrc:/manual/background.html"));
        QCOMPARE(form.ContentsListBox->currentItem()->text(), QString("Background subtraction"));

        // An unknown topic makes ShowTopic return false and leaves the page that was showing.
        QVERIFY(!form.ShowTopic("missing.html"));
        QCOMPARE(form.CurrentPage(), QString("background.html"));
    }

    void searchListsHitsAndMarksTheWord() {
        THelpForm form;
        // The window must be shown and exposed before the Ctrl+F shortcut and the focus checks can
        // work.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.PageBrowser->setFocus();
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier); // to the search field
        QVERIFY(form.SearchEdit->hasFocus());
        QTest::keyClicks(form.SearchEdit, "detection limit");
        QTest::keyClick(form.SearchEdit, Qt::Key_Return);
        // Each hit row starts with its page title and a newline, and the glossary is expected as
        // the last hit.
        QVERIFY(form.SearchResultsListBox->count() >= 1);
        QListWidgetItem* last =
            form.SearchResultsListBox->item(form.SearchResultsListBox->count() - 1);
        QVERIFY(last->text().startsWith("Glossary of the report's terms\n"));
        form.SearchResultsListBox->setCurrentItem(last);
        emit form.SearchResultsListBox->itemClicked(last);
        QCOMPARE(form.CurrentPage(), QString("glossary.html"));
        // Opening a hit selects the searched words in the page; the comparison ignores case.
        QCOMPARE(form.PageBrowser->textCursor().selectedText().toLower(),
                 QString("detection limit"));
        form.grab().save(QString(ZK_TEST_OUTPUT_DIR) + "/help-window.png");

        // Words found on no page give one message row, and clicking that row must not change the
        // page.
        form.SearchEdit->setText("xyzzy frobnicate");
        QTest::keyClick(form.SearchEdit, Qt::Key_Return);
        QCOMPARE(form.SearchResultsListBox->count(), 1);
        QCOMPARE(form.SearchResultsListBox->item(0)->text(),
                 QString("No page holds all of these words."));
        emit form.SearchResultsListBox->itemClicked(form.SearchResultsListBox->item(0));
        QCOMPARE(form.CurrentPage(), QString("glossary.html")); // nothing to open
    }
};

QTEST_MAIN(HelpFormTest)
#include "HelpFormTest.moc"
