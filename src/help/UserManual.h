// The user manual: HTML pages shipped in the program's resources
// (":/manual/<page>.html"), their table of contents and a word search over
// their text. Plain logic on QtCore; the help window shows what it returns.
#pragma once

#include <QList>
#include <QString>

struct TManualTopic {
    QString Page;  // file name of the page, e.g. "start.html"
    QString Title; // the page's <title>
};

struct TManualHit {
    QString Page;
    QString Title;
    // The text around the first match of the words as typed (else of the
    // first word), on one line.
    QString Excerpt;
};

// The resource folder of the pages and the page the manual opens with.
inline constexpr char ManualFolder[] = ":/manual";
inline constexpr char ManualStartPage[] = "start.html";

// The pages in reading order, each with its title. Every page of the
// contents exists in the resources.
QList<TManualTopic> ManualContents();

// The HTML of `page` ("glossary.html"); empty when there is no such page.
QString ManualPageHtml(const QString& page);

// The text of `html` as it reads: tags removed, the common character
// entities replaced, runs of white space made one blank.
QString HtmlToPlainText(const QString& html);

// The pages whose text holds every word of `query` (case-insensitive, in
// any order), in the order of the contents. An empty query finds nothing.
QList<TManualHit> SearchManual(const QString& query);
