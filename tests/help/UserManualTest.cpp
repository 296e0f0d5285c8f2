// The manual in the resources: its contents cover every topic, its links
// lead to its pages, its glossary explains every term the report prints, its
// exit codes are zkcli's, and the search finds pages by all of their words.
// What the program says about itself for "About" and --version.
#include "help/UserManual.h"
#include "cli/CliSupport.h"
#include "help/ProgramInfo.h"
#include "printing/PrintProtocol.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <ostream>

namespace {

// Collects the page name of each contents topic once, for checking the start page and every link.
QSet<QString> Pages() {
    QSet<QString> pages;
    for (const TManualTopic& t : ManualContents())
        pages << t.Page;
    return pages;
}

} // namespace

// The whole list is compared, so adding, renaming or reordering a topic means changing it here
// too.
TEST(UserManual, ContentsCoverEveryTopicAndLinksLeadToPages) {
    QStringList titles;
    for (const TManualTopic& t : ManualContents())
        titles << t.Title;
    EXPECT_EQ(titles,
              QStringList({"Getting started with the simulator", "The example data",
                           "Opening and analysing a sample", "Windows and plots", "Everyday use",
                           "Background subtraction", "Doublets and trapezoid", "Calibrations",
                           "The automatic calibration", "The instrument",
                           "Printing the protocol and label", "Exchange files",
                           "The command-line tool zkcli", "Glossary of the report's terms"}));
    EXPECT_TRUE(Pages().contains(ManualStartPage));
    // Each captured href must be a page of the contents, so a link with an anchor or to an outside
    // address fails.
    const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    for (const TManualTopic& t : ManualContents()) {
        const QString html = ManualPageHtml(t.Page);
        EXPECT_TRUE(html.contains("<h1>" + t.Title + "</h1>")) << t.Page.toStdString();
        for (const QRegularExpressionMatch& m : link.globalMatch(html))
            EXPECT_TRUE(Pages().contains(m.captured(1)))
                << t.Page.toStdString() << " links to " << m.captured(1).toStdString();
    }
    // The calibration pages name the tool, the automatic and the efficiency calibration.
    const QString calibration = HtmlToPlainText(ManualPageHtml("calibration.html"));
    for (const char* part : {"calibration tool", "Automatic calibration", "Efficiency calibration",
                             "left", "right", "swaps"})
        EXPECT_TRUE(calibration.contains(part, Qt::CaseInsensitive)) << part;
    // Unknown names and a relative path climbing out of the manual both give empty HTML.
    EXPECT_TRUE(ManualPageHtml("no-such-page.html").isEmpty());
    EXPECT_TRUE(ManualPageHtml("../start.html").isEmpty());
}

TEST(UserManual, GlossaryExplainsEveryTermTheReportPrints) {
    const QString html = ManualPageHtml("glossary.html");
    QStringList terms;
    // The lazy .*? stops each match at the first </b></dt>; a greedy one would swallow several
    // terms. The term is turned into plain text so entities compare with the literal spellings
    // below.
    const QRegularExpression dt(QStringLiteral("<dt><b>(.*?)</b></dt>"));
    for (const QRegularExpressionMatch& m : dt.globalMatch(html))
        terms << HtmlToPlainText(m.captured(1));
    for (const char* term :
         {"R", "Se", "Sd", "Error: 16 (8) %", "< (less than)", "Evaluation codes",
          "Coverage factor k", "Area, cts, counts", "Origins", "Limit", "ROI"})
        EXPECT_TRUE(terms.contains(QString::fromUtf8(term))) << term;
    // Every diagnosis the protocol prints below a tile, as printed.
    const QString text = HtmlToPlainText(html);
    // Statuses 1 to 5, each with an empty second argument, must appear in the glossary exactly as
    // TileStatusText prints them.
    for (int status = 1; status <= 5; ++status)
        EXPECT_TRUE(text.contains(TileStatusText(status, {})))
            << TileStatusText(status, {}).toStdString();
    EXPECT_TRUE(text.contains("code 100") || text.contains("100 ROI outside spectrum!"));
}

// The manual's table of zkcli's exit codes says what `zkcli --help` says.
TEST(UserManual, ExitCodesAsZkcliHelpStatesThem) {
    // The help's first line is dropped, and the code pattern splits what remains into one
    // description per row, leaving empty text before the first code that the trimmed check skips.
    // simplified joins a wrapped description into one line; a row "  2   Cannot read" followed by
    // an indented "the file" needs the page to hold "2 Cannot read the file".
    const QString page = HtmlToPlainText(ManualPageHtml("zkcli.html"));
    const QString help = QString::fromLatin1(ExitCodeHelp);
    const QRegularExpression code(QStringLiteral("^  (\\d+) +"),
                                  QRegularExpression::MultilineOption);
    QStringList rows;
    for (const QString& row : help.section('\n', 1).split(code)) {
        if (!row.trimmed().isEmpty())
            rows << row.simplified();
    }
    QStringList codes;
    for (const QRegularExpressionMatch& m : code.globalMatch(help))
        codes << m.captured(1);
    // Equal counts pair each code with its description by index; an empty help would pass the loop
    // vacuously.
    ASSERT_EQ(codes.size(), rows.size());
    ASSERT_FALSE(codes.isEmpty());
    for (qsizetype i = 0; i < codes.size(); ++i)
        EXPECT_TRUE(page.contains(codes[i] + " " + rows[i]))
            << (codes[i] + " " + rows[i]).toStdString();
}

struct TSearchCase {
    const char* Name;
    const char* Query;
    QStringList Pages; // the first pages found, in the order of the contents
};

void PrintTo(const TSearchCase& c, std::ostream* os) {
    *os << c.Name;
}

class ManualSearch : public ::testing::TestWithParam<TSearchCase> {};

TEST_P(ManualSearch, FindsThePagesHoldingEveryWord) {
    const QList<TManualHit> hits = SearchManual(QString::fromUtf8(GetParam().Query));
    QStringList pages;
    for (const TManualHit& hit : hits) {
        pages << hit.Page;
        // simplified collapses "INFLECTION  sigma" so the first word is "INFLECTION", matched
        // without case. For the blank query no hits are expected, so this is never reached.
        const QString first = QString::fromUtf8(GetParam().Query).simplified().section(' ', 0, 0);
        EXPECT_TRUE(hit.Excerpt.contains(first, Qt::CaseInsensitive)) << hit.Excerpt.toStdString();
        EXPECT_FALSE(hit.Title.isEmpty());
    }
    EXPECT_EQ(pages, GetParam().Pages);
}

// ATextInEntities finds "Sd ÷ Se" in a page holding it as an entity. NoPageHoldsAllWords shows one
// unknown word empties the result.
INSTANTIATE_TEST_SUITE_P(
    , ManualSearch,
    ::testing::Values(
        TSearchCase{"TwoWordsInAnyOrderAndCase", "INFLECTION  sigma", {"glossary.html"}},
        TSearchCase{"AnOptionOfTheCommandLine", "--laboratory", {"printing.html", "zkcli.html"}},
        TSearchCase{
            "AWordOfATitle", "Doublets trapezoid", {"solvers.html", "zkcli.html", "glossary.html"}},
        TSearchCase{"ATextInEntities", "Sd \u00f7 Se", {"glossary.html"}},
        TSearchCase{"NoPageHoldsAllWords", "doublet xyzzy", {}}, TSearchCase{"Empty", "   ", {}}),
    [](const auto& info) { return info.param.Name; });

TEST(UserManual, HtmlReadsAsText) {
    // Tags go, entities decode, and the newline with its indent collapses to one space; &nbsp;
    // becomes an ordinary space before the arrow.
    EXPECT_EQ(HtmlToPlainText("<p>R &lt; 1.3 &amp;\n  <b>Se</b>&nbsp;&rarr;</p>"),
              QString("R < 1.3 & Se \u2192"));
    // Entities are decoded in one pass, so &amp;lt; stays as the text &lt; and does not become <.
    EXPECT_EQ(HtmlToPlainText("&amp;lt;"), QString("&lt;"));
}

TEST(ProgramInfo, AboutNamesVersionBuildLicenceAndQt) {
    // The version must be three dot-separated numbers, such as 1.2.3.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(ProgramVersion()).hasMatch())
        << ProgramVersion().toStdString();
    EXPECT_FALSE(ProgramBuild().isEmpty());
    const QString about = AboutText();
    // The Qt part takes the version of the Qt library the program runs with, from qVersion.
    for (const QString& part :
         {ProgramName(), "Version " + ProgramVersion(), "Build " + ProgramBuild(), ProgramLicence(),
          "Qt " + QString::fromLatin1(qVersion())})
        EXPECT_TRUE(about.contains(part)) << part.toStdString();
    EXPECT_EQ(ProgramName(), "Zel Korda Works");
    // The given name, one space, then the version: for version 1.2.3 this is "zkworks 1.2.3".
    EXPECT_EQ(VersionLine("zkworks"), "zkworks " + ProgramVersion());
}
