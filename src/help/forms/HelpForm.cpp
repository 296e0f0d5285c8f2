/*
 * Builds the non-modal manual window and links three ways of moving around the manual to one
 * QTextBrowser: the contents list, the search results and links inside pages. Every list item
 * stores its page file name under PageRole. Every route ends in ShowTopic, which loads the page
 * from the resource folder only if the manual has HTML for it. The browser's sourceChanged signal
 * then selects the matching contents row, so the contents follow whichever route was taken. Search
 * results are rebuilt when Enter is pressed and, when clicked, open their page and mark the typed
 * words.
 */
#include "help/forms/HelpForm.h"

#include "help/UserManual.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Item data role under which each contents item and search hit stores its page file name. The
// no-hits notice has no such data, and that is how a click on it is told apart.
constexpr int PageRole = Qt::UserRole;

// Reduces a browser URL to its last path segment, the form stored in PageRole data and passed to
// ManualPageHtml; a URL ending in /glossary.html gives glossary.html.
QString PageOfUrl(const QUrl& url) {
    return url.fileName();
}

} // namespace

THelpForm::THelpForm(QWidget* parent) : QDialog(parent) {
    setObjectName("HelpForm");
    setWindowTitle(tr("Zel Korda Works - User Manual"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    setModal(false);
    // The controls must exist before ShowTopic, which sets the source of PageBrowser.
    createControls();
    resize(960, 680);
    // The sourceChanged handler set up in createControls also selects this start page's row in the
    // contents.
    ShowTopic(QString::fromLatin1(ManualStartPage));
}

void THelpForm::createControls() {
    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(new QLabel(tr("Contents"), side));
    ContentsListBox = new QListWidget(side);
    ContentsListBox->setObjectName("ContentsListBox");
    // Rows follow the order of ManualContents; only the page stored with each row is used later,
    // never its index.
    for (const TManualTopic& topic : ManualContents()) {
        auto* item = new QListWidgetItem(topic.Title, ContentsListBox);
        item->setData(PageRole, topic.Page);
    }
    sideLayout->addWidget(ContentsListBox, 3);
    sideLayout->addWidget(new QLabel(tr("Search (all words, Enter)"), side));
    SearchEdit = new QLineEdit(side);
    SearchEdit->setObjectName("SearchEdit");
    SearchEdit->setPlaceholderText(tr("e.g. detection limit"));
    SearchEdit->setClearButtonEnabled(true);
    sideLayout->addWidget(SearchEdit);
    SearchResultsListBox = new QListWidget(side);
    SearchResultsListBox->setObjectName("SearchResultsListBox");
    SearchResultsListBox->setWordWrap(true);
    sideLayout->addWidget(SearchResultsListBox, 2);

    PageBrowser = new QTextBrowser(this);
    PageBrowser->setObjectName("PageBrowser");
    // Links followed inside a page load into this browser, which then emits sourceChanged.
    PageBrowser->setOpenLinks(true);
    PageBrowser->setOpenExternalLinks(false);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(PageBrowser);
    // The side column gets one part of any extra width and the page gets three.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);

    // Both a click and an activation open the current item.
    connect(ContentsListBox, &QListWidget::itemClicked, this, &THelpForm::ContentsListBoxClick);
    connect(ContentsListBox, &QListWidget::itemActivated, this, &THelpForm::ContentsListBoxClick);
    connect(SearchEdit, &QLineEdit::returnPressed, this, &THelpForm::SearchEditReturn);
    connect(SearchResultsListBox, &QListWidget::itemClicked, this,
            &THelpForm::SearchResultsListBoxClick);
    connect(SearchResultsListBox, &QListWidget::itemActivated, this,
            &THelpForm::SearchResultsListBoxClick);
    // Ctrl+F goes to the search field, as in other programs' help.
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        SearchEdit->setFocus();
        SearchEdit->selectAll();
    });
    // A link followed inside the manual selects its page in the contents.
    connect(PageBrowser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        // Selects the row whose page matches. With no match the selection stays as it was; if two
        // rows named the same page, the later one would end up selected.
        const QString page = PageOfUrl(url);
        for (int i = 0; i < ContentsListBox->count(); ++i) {
            if (ContentsListBox->item(i)->data(PageRole).toString() == page) {
                ContentsListBox->setCurrentRow(i);
            }
        }
    });
}

bool THelpForm::ShowTopic(const QString& page) {
    // An unknown page gives no HTML, so the browser stays on its current page and the function
    // returns false.
    if (ManualPageHtml(page).isEmpty()) {
        return false;
    }
    // Builds a qrc URL from the resource folder and the page name; the resulting sourceChanged
    // selects the contents row.
    PageBrowser->setSource(QUrl(QStringLiteral("qrc%1/%2").arg(ManualFolder, page)));
    return true;
}

QString THelpForm::CurrentPage() const {
    // Read from the browser's source, so it also reflects links followed inside pages.
    return PageOfUrl(PageBrowser->source());
}

void THelpForm::ContentsListBoxClick() {
    // Uses the current item rather than the signal's argument; with no current item nothing
    // happens.
    if (QListWidgetItem* item = ContentsListBox->currentItem()) {
        ShowTopic(item->data(PageRole).toString());
    }
}

void THelpForm::SearchEditReturn() {
    // Old hits are cleared first, even when the new search finds nothing.
    SearchResultsListBox->clear();
    const QList<TManualHit> hits = SearchManual(SearchEdit->text());
    for (const TManualHit& hit : hits) {
        // Title and excerpt share one item on two lines; word wrap keeps long excerpts readable.
        auto* item = new QListWidgetItem(hit.Title + QStringLiteral("\n") + hit.Excerpt,
                                         SearchResultsListBox);
        item->setData(PageRole, hit.Page);
    }
    // The notice appears only for a non-blank query. It carries no PageRole data, so a click on it
    // is ignored.
    if (hits.isEmpty() && !SearchEdit->text().trimmed().isEmpty()) {
        SearchResultsListBox->addItem(tr("No page holds all of these words."));
    }
}

void THelpForm::SearchResultsListBoxClick() {
    QListWidgetItem* item = SearchResultsListBox->currentItem();
    // Returns on the no-hits notice, whose PageRole value is empty.
    if (!item || item->data(PageRole).toString().isEmpty()) {
        return;
    }
    ShowTopic(item->data(PageRole).toString());
    // Marks the first match on the page of the words as typed, else of the
    // first word.
    const QString words = SearchEdit->text().simplified();
    // The search starts at the top, so the first match on the page is marked rather than one after
    // an earlier cursor position.
    PageBrowser->moveCursor(QTextCursor::Start);
    // simplified collapses runs of whitespace, so "detection   limit" is searched as "detection
    // limit"; if that phrase is absent, section takes "detection" alone.
    if (!words.isEmpty() && !PageBrowser->find(words)) {
        PageBrowser->find(words.section(QLatin1Char(' '), 0, 0));
    }
}
