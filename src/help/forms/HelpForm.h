// The help window: the user manual with its contents on the left, a search
// field with its hits below them, and the page on the right. It is not modal,
// so the manual can stay open beside the main window.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QTextBrowser;

class THelpForm : public QDialog {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* parent = nullptr);

    // Shows the manual's page `page` ("glossary.html") and selects it in
    // the contents; an unknown page leaves the window as it was and returns
    // false.
    bool ShowTopic(const QString& page);
    // The page shown ("start.html").
    QString CurrentPage() const;

    // Controls, by their names, for the tests.
    QListWidget* ContentsListBox;
    QLineEdit* SearchEdit;
    QListWidget* SearchResultsListBox;
    QTextBrowser* PageBrowser;

private slots:
    void ContentsListBoxClick();
    // Lists the pages that hold every word of the search field and marks the
    // first match on the page shown.
    void SearchEditReturn();
    void SearchResultsListBoxClick();

private:
    void createControls();
};
