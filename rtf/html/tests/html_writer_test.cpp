// The writer's tree model on its own: inline marks that change across
// content, blocks, lists, tables with merges, footnotes and the size limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtf/html/html_writer.h"
#include "rtf/html/testing/html_validator.h"
#include "rtf/html/tests/rtf_to_html_test_support.h"

namespace rtf_html {
namespace {

// Checks the structure with EXPECT, not ASSERT, so the caller's exact comparison still runs after
// a failure. The string is a copy because the buffer is usually a temporary.
std::string Valid(const HtmlBuffer &buffer)
{
    const std::string html(buffer.view());
    EXPECT_EQ(html_validator::Validate(html), "") << html;
    return html;
}

// Italic opens inside bold, so ending bold must close both and open italic again for c. Marks
// reach the output only with text, which is why the underline leaves no element.
TEST(HtmlWriter, MarksCloseAndReopenWithoutOverlapOrEmptyElements)
{
    HtmlWriter writer(1 << 20, 0);
    writer.SetMarks(kBold);
    writer.Text("a", 1);
    writer.SetMarks(kBold | kItalic);
    writer.Text("b", 1);
    writer.SetMarks(kItalic);  // bold ends inside the italic run
    writer.Text("c", 1);
    writer.SetMarks(kUnderline);  // set and cleared with no text between
    writer.SetMarks(0);
    writer.Text("d", 1);
    EXPECT_EQ(Valid(writer.Finish()), "<p><b>a<i>b</i></b><i>c</i>d</p>");
}

// Setting the link while bold is open closes bold, opens the link and reopens bold within it.
// Clearing bold at z then closes only the inner element, and one link covers both y and z.
TEST(HtmlWriter, LinkIsOutermostSoMarksInsideItNeverReopenIt)
{
    HtmlWriter writer(1 << 20, 0);
    writer.SetMarks(kBold);
    writer.Text("x", 1);
    writer.SetLink(writer.AddLink("https://e.org/?a=1&b=\"2\""));
    writer.Text("y", 1);
    writer.SetMarks(0);
    writer.Text("z", 1);
    writer.SetLink(-1);
    writer.Text("w", 1);
    EXPECT_EQ(Valid(writer.Finish()),
              "<p><b>x</b><a href=\"https://e.org/?a=1&amp;b=&quot;2&quot;\"><b>y</b>z</a>w</p>");
}

// Three kinds of unwanted character: U+0001 and U+0085 are controls and vanish, while the
// noncharacter U+FFFE becomes U+FFFD. Tabs and spaces must come through unchanged.
TEST(HtmlWriter, TextIsEscapedAndControlsDropped)
{
    HtmlWriter writer(1 << 20, 0);
    // Long enough for the block scan, with white space where it stops.
    const std::string text = "<script>&'\"\x01\xC2\x85\xEF\xBF\xBE a\tb\tc d\te f g h i j k l m n\to";
    writer.Text(text.data(), text.size());
    EXPECT_EQ(Valid(writer.Finish()),
              "<p>&lt;script&gt;&amp;&#39;&quot;\xEF\xBF\xBD a\tb\tc d\te f g h i j k l m n\to</p>");
}

TEST(HtmlWriter, BlocksHeadingsAlignmentAndEmptyParagraphs)
{
    HtmlWriter writer(1 << 20, 0);
    writer.SetBlockFormat(BlockFormat{Align::kCenter, 2});
    writer.Text("T", 1);
    writer.ParagraphEnd();
    writer.ParagraphEnd();  // an empty paragraph writes nothing
    // A new format replaces the old one whole: the heading level left out here falls back to its
    // default, so the next block is a plain paragraph.
    writer.SetBlockFormat(BlockFormat{Align::kJustify});
    writer.Text("a", 1);
    writer.LineBreak();
    writer.Text("b", 1);
    EXPECT_EQ(Valid(writer.Finish()),
              "<h2 style=\"text-align:center\">T</h2><p style=\"text-align:justify\">a<br>b</p>");
}

TEST(HtmlWriter, ListsNestByLevelAndChangeKind)
{
    HtmlWriter writer(1 << 20, 0);
    auto item = [&](int depth, bool ordered, const char *text) {
        writer.SetBlockFormat(BlockFormat{Align::kLeft, 0, static_cast<std::uint8_t>(depth), ordered, 1});
        writer.Text(text, 1);
        writer.ParagraphEnd();
    };
    // The list under b opens inside the item of a, which stays open until d returns to level 1.
    // Going from d to e skips level 2, so an item without text is written there to hold the inner
    // list.
    item(1, false, "a");
    item(2, true, "b");
    item(2, true, "c");
    item(1, false, "d");
    item(3, false, "e");  // two levels deeper at once
    writer.SetBlockFormat(BlockFormat{});
    writer.Text("p", 1);
    EXPECT_EQ(
        Valid(writer.Finish()),
        "<ul><li>a<ol><li>b</li><li>c</li></ol></li><li>d<ul><li><ul><li>e</li></ul></li></ul></li></ul><p>p</p>");
}

TEST(HtmlWriter, TableWithColspanRowspanAndNesting)
{
    HtmlWriter writer(1 << 20, 0);
    writer.SetTableDepth(1);
    // Row 1: a cell over two columns (merged horizontally), then one that
    // starts a vertical merge.
    writer.RowDefinition(1);
    // The continuing cell adds its column to the first one and writes no element of its own, yet
    // it still needs its CellEnd, hence two in a row after a.
    writer.CellDefinition(1, 1000, kMergeFirst);
    writer.CellDefinition(1, 2000, kMergeContinue);
    writer.CellDefinition(1, 3000, kVerticalFirst);
    writer.Text("a", 1);
    writer.CellEnd(1);
    writer.CellEnd(1);
    writer.Text("b", 1);
    writer.CellEnd(1);
    writer.RowEnd(1);
    // Row 2: a cell spanning the first two edges by its width, the merged one.
    writer.RowDefinition(1);
    // The table's distinct edges are 1000, 2000 and 3000. A first cell ending at 2000 covers the
    // columns ending at 1000 and 2000, so its colspan is 2 without any merge flag.
    writer.CellDefinition(1, 2000, 0);
    writer.CellDefinition(1, 3000, kVerticalContinue);
    writer.Text("c", 1);
    writer.SetTableDepth(2);
    writer.Text("n", 1);
    writer.CellEnd(2);
    writer.RowEnd(2);
    writer.SetTableDepth(1);
    writer.CellEnd(1);
    // Ends the vertically continued cell, which shows only as the rowspan of 2 on b.
    writer.CellEnd(1);
    writer.RowEnd(1);
    writer.SetTableDepth(0);
    writer.Text("z", 1);
    EXPECT_EQ(Valid(writer.Finish()),
              "<table><tr><td colspan=\"2\"><p>a</p></td><td rowspan=\"2\"><p>b</p></td></tr>"
              "<tr><td colspan=\"2\"><p>c</p><table><tr><td><p>n</p></td></tr></table></td></tr></table><p>z</p>");
}

TEST(HtmlWriter, ListInsideATableCell)
{
    HtmlWriter writer(1 << 20, 0);
    writer.SetTableDepth(1);
    writer.SetBlockFormat(BlockFormat{Align::kLeft, 0, 1, false, 1});
    writer.Text("x", 1);
    // No ParagraphEnd came before this, so ending the cell has to close the item and its list as
    // well.
    writer.CellEnd(1);
    writer.RowEnd(1);
    EXPECT_EQ(Valid(writer.Finish()), "<table><tr><td><ul><li>x</li></ul></td></tr></table>");
}

TEST(HtmlWriter, FootnotesBecomeLinkedReferencesAndAnEndList)
{
    HtmlWriter writer(1 << 20, 0);
    writer.SetMarks(kBold);
    writer.SetLink(writer.AddLink("#x"));
    writer.Text("a", 1);
    // The first link added has the number 0; -1 stands for no link.
    const std::int32_t link = 0;
    // The reference is itself a link and links cannot nest, so the open link and bold close before
    // it. The note's text goes to the list at the end, and the marks and link are set again for b.
    writer.FootnoteStart();
    writer.SetMarks(0);  // the footnote's own \plain
    writer.SetLink(-1);
    writer.Text("note", 4);
    writer.FootnoteEnd();
    writer.SetMarks(kBold);
    writer.SetLink(link);
    writer.Text("b", 1);
    EXPECT_EQ(
        Valid(writer.Finish()),
        "<p><a href=\"#x\"><b>a</b></a><sup><a href=\"#fn1\" id=\"fnref1\">1</a></sup><a href=\"#x\"><b>b</b></a></p>"
        "<ol><li id=\"fn1\"><p>note</p></li></ol>");
}

TEST(HtmlWriter, PicturesAsDataUrls)
{
    HtmlWriter writer(1 << 20, 0);
    const unsigned char png[] = {0x89, 'P', 'N', 'G'};
    // Four bytes are one full group of three and one byte over, so the base64 text ends in two
    // padding signs.
    writer.Picture("image/png", png, sizeof png, 96, 48);
    EXPECT_EQ(Valid(writer.Finish()),
              "<p><img src=\"data:image/png;base64,iVBORw==\" alt=\"\" width=\"96\" height=\"48\"></p>");
}

// Small cells of one row, small rows and small footnotes are kept in about
// the room of their HTML, not in a buffer or a vector apiece.
TEST(HtmlWriter, KeepsManySmallCellsRowsAndFootnotesCompactly)
{
    enum Shape { kCellsOfOneRow, kRows, kFootnotes };
    for (const Shape shape : {kCellsOfOneRow, kRows, kFootnotes}) {
        const std::size_t before = HeapInUse();
        HtmlWriter writer(1 << 30, 0);
        writer.SetTableDepth(shape == kFootnotes ? 0 : 1);
        for (int i = 0; i < 200000; ++i) {
            writer.Text("abc", 3);
            if (shape == kFootnotes) {
                writer.FootnoteStart();
                writer.Text("y", 1);
                writer.FootnoteEnd();
            } else {
                writer.CellEnd(1);
                if (shape == kRows)
                    writer.RowEnd(1);
            }
        }
        // Measured before Finish, so it counts what the writer itself holds. A cell here is 19
        // bytes of HTML, which allows about 47 bytes of heap for each.
        const std::size_t held = HeapInUse() - before;
        const HtmlBuffer html = writer.Finish();
        EXPECT_LT(held, html.size() * 5 / 2) << "shape " << shape;
    }
}

// Writing out a table and encoding a picture ask the stop check as they
// go, and stop when it says so.
TEST(HtmlWriter, AsksTheStopCheckWhileWritingATableOrAPicture)
{
    struct Count {
        int asked = 0;
        int stop_at = -1;
    };
    auto check = [](void *context) {
        auto *count = static_cast<Count *>(context);
        // True exactly once, at the chosen question, so the writer has to remember the stop for
        // Interrupted to report it later. With stop_at at -1 it is never true, as the count starts
        // from 1.
        return ++count->asked == count->stop_at;
    };
    // 8 MiB become about 10.7 MiB of base64, so the bound below asks for at least 5 questions; the
    // table's 7.2 million bytes need 3.
    const std::vector<unsigned char> picture(8 << 20, 'x');
    for (const bool table : {true, false}) {
        for (const bool stop : {false, true}) {
            HtmlWriter writer(1 << 30, 0);
            Count count;
            writer.SetStopCheck(check, &count);
            if (table) {
                writer.SetTableDepth(1);
                for (int i = 0; i < 300000; ++i) {
                    writer.Text("abcdefgh", 8);
                    writer.CellEnd(1);
                }
            }
            // Set once the cells are in, so for the table the next question falls within Finish;
            // for the picture it comes with the Picture call or after.
            count.stop_at = stop ? count.asked + 1 : -1;
            const int asked_before = count.asked;
            if (!table)
                writer.Picture("image/png", picture.data(), picture.size(), 0, 0);
            const HtmlBuffer html = writer.Finish();
            EXPECT_EQ(writer.Interrupted(), stop);
            if (!stop) {
                EXPECT_GE(static_cast<std::size_t>(count.asked - asked_before), html.size() / (2 << 20)) << table;
            }
        }
    }
}

TEST(HtmlWriter, StopsAtItsLimitAndStaysWellFormed)
{
    HtmlWriter writer(16384, 0);
    writer.SetTableDepth(3);
    // Deep tables, lists and marks leave many elements open at once, and their closing tags must
    // still fit within the limit.
    writer.SetBlockFormat(BlockFormat{Align::kLeft, 0, 9, true, 1});
    writer.SetMarks(kBold | kItalic | kSuperscript);
    int pieces = 0;
    // The count of pieces only ends the loop if the writer never reports itself full.
    while (!writer.Full() && pieces < 100000) {
        writer.Text("0123456789", 10);
        ++pieces;
    }
    EXPECT_TRUE(writer.Full());
    const std::string html = Valid(writer.Finish());
    EXPECT_LE(html.size(), 16384u);
    // Guards the other side: room kept for closing tags must not eat up more than about half of
    // the limit.
    EXPECT_GT(html.size(), 8000u);
}

}  // namespace
}  // namespace rtf_html
