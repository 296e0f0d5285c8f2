/*
 * Reads the manual's HTML pages from the resource folder, lists them in a fixed reading order with
 * their titles, and searches their plain text. Every function reads its pages through
 * ManualPageHtml. Both titles and body text pass through HtmlToPlainText before they are shown or
 * matched. SearchManual walks ManualContents, so its hits keep the table's order.
 */
#include "help/UserManual.h"

#include <QFile>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// The pages in reading order.
const char* const Pages[] = {
    "start.html",      "examples.html", "analyse.html",     "windows.html",  "everyday.html",
    "background.html", "solvers.html",  "calibration.html", "autocal.html",  "instrument.html",
    "printing.html",   "exchange.html", "zkcli.html",       "glossary.html",
};

// Takes the first <title> only; the lazy match stops at the first closing tag, and a title broken
// over lines still matches. A page with no title yields an empty string.
QString TitleOf(const QString& html) {
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    return m.hasMatch() ? HtmlToPlainText(m.captured(1)) : QString();
}

// The body's text: the title is named in the hit already.
QString BodyText(const QString& html) {
    // Cuts off the head, so the title's text is not counted twice; a page without a <body tag is
    // taken whole.
    const qsizetype body = html.indexOf(QStringLiteral("<body"), 0, Qt::CaseInsensitive);
    return HtmlToPlainText(body >= 0 ? html.mid(body) : html);
}

} // namespace

QList<TManualTopic> ManualContents() {
    QList<TManualTopic> topics;
    // A page missing from the resources still gets a row, with an empty title.
    for (const char* page : Pages) {
        const QString name = QString::fromLatin1(page);
        topics.append({name, TitleOf(ManualPageHtml(name))});
    }
    return topics;
}

QString ManualPageHtml(const QString& page) {
    // A name containing '/' gets an empty result, so only files directly in ManualFolder are
    // opened.
    if (page.contains(QLatin1Char('/')) || page.isEmpty()) {
        return {};
    }
    QFile file(QString::fromLatin1(ManualFolder) + QLatin1Char('/') + page);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString HtmlToPlainText(const QString& html) {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString text = html;
    // Tags become blanks so the words on either side stay apart, e.g. "a<br>b" gives "a b".
    text.replace(tags, QStringLiteral(" "));
    static const QList<QPair<QString, QString>> entities = {
        {QStringLiteral("&lt;"), QStringLiteral("<")},
        {QStringLiteral("&gt;"), QStringLiteral(">")},
        {QStringLiteral("&quot;"), QStringLiteral("\"")},
        {QStringLiteral("&nbsp;"), QStringLiteral(" ")},
        {QStringLiteral("&rarr;"), QStringLiteral("\u2192")},
        {QStringLiteral("&divide;"), QStringLiteral("\u00f7")},
        {QStringLiteral("&times;"), QStringLiteral("\u00d7")},
        {QStringLiteral("&radic;"), QStringLiteral("\u221a")},
        {QStringLiteral("&sup2;"), QStringLiteral("\u00b2")},
        {QStringLiteral("&amp;"), QStringLiteral("&")}, // last: "&amp;lt;" stays "&lt;"
    };
    for (const auto& [entity, character] : entities) {
        text.replace(entity, character);
    }
    return text.replace(space, QStringLiteral(" ")).trimmed();
}

QList<TManualHit> SearchManual(const QString& query) {
    // simplified() trims the query and reduces runs of white space to one blank, so splitting on '
    // ' yields the words.
    const QStringList words = query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<TManualHit> hits;
    if (words.isEmpty()) {
        return hits;
    }
    for (const TManualTopic& topic : ManualContents()) {
        const QString html = ManualPageHtml(topic.Page);
        const QString text = TitleOf(html) + QStringLiteral(" ") + BodyText(html);
        // Each word may sit anywhere in title or body; the text must merely contain it, so "cal"
        // matches "calibration".
        const bool all = std::all_of(words.begin(), words.end(), [&](const QString& w) {
            return text.contains(w, Qt::CaseInsensitive);
        });
        if (!all) {
            continue;
        }
        // Around the words as typed when the page holds them so, else the first word.
        qsizetype at = text.indexOf(words.join(QLatin1Char(' ')), 0, Qt::CaseInsensitive);
        if (at < 0) {
            at = text.indexOf(words.first(), 0, Qt::CaseInsensitive);
        }
        // The first word is known to occur, so at is never negative here. The window starts 40
        // characters before the match and is 120 long. For a match at 100 it holds characters 60
        // to 179, with an ellipsis at each end where text was cut.
        const qsizetype from = std::max<qsizetype>(0, at - 40);
        QString excerpt = text.mid(from, 120);
        if (from > 0) {
            excerpt.prepend(QStringLiteral("\u2026"));
        }
        if (from + 120 < text.size()) {
            excerpt.append(QStringLiteral("\u2026"));
        }
        hits.append({topic.Page, topic.Title, excerpt});
    }
    return hits;
}
