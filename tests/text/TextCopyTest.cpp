/*
 * Checks the program's own copying of a text against QTextDocument::clone. Each case has a writer
 * that fills a fresh document; the result is cloned as the reference, copied whole with copyOf,
 * and copied with copyContent into a document that already held text. shapeOf reduces each
 * document to plain values, so that two documents can be compared without their internal numbering
 * or splitting getting in the way. The two ways of copying differ in the settings: copyOf brings
 * over font, margin, page size and indent, while copyContent leaves the target its own.
 */
#include "text/CCTextAttributes.h"
#include "text/CCTextList.h"

#include "TextTestSupport.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <functional>
#include <memory>
#include <vector>

using namespace lumora::test;

namespace {

// What a text is made of: each paragraph's style, mark format and text, and each character's
// format (pieces of one format told apart however the document splits them); of a paragraph in
// a list or table, which kind of object holds it (object numbers are each document's own).
struct Shape
{
    struct Paragraph
    {
        QTextBlockFormat style;
        QTextCharFormat mark;
        QString text;
        // Text and format of each run, in order; a paragraph without characters has none, and then
        // only its style and mark tell it apart.
        std::vector<std::pair<QString, QTextCharFormat>> runs;
        int object = -1;
        bool operator==(const Paragraph &o) const
        {
            return style == o.style && mark == o.mark && text == o.text && runs == o.runs && object == o.object;
        }
    };
    std::vector<Paragraph> paragraphs;
    bool operator==(const Shape &o) const { return paragraphs == o.paragraphs; }
};

// Walks the blocks in document order, so paragraphs in table cells are listed along with the
// others.
Shape shapeOf(const QTextDocument &d)
{
    Shape s;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        Shape::Paragraph p{b.blockFormat(), b.charFormat(), b.text(), {}, -1};
        if (p.style.objectIndex() != -1) {
            p.object = b.textList() ? b.textList()->format().style() : -2;
            // The number is dropped from the style because two equal paragraphs in different
            // documents could carry different ones and would then compare unequal.
            p.style.clearProperty(QTextFormat::ObjectIndex);
        }
        // Ordinary text lies in the root frame, so this applies only within a child frame such as
        // a table, and replaces what was noted for a list.
        if (QTextFrame *frame = d.frameAt(b.position()); frame && frame != d.rootFrame())
            p.object = -3;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Neighbouring fragments of equal format are joined: "ab" and "cd" in one format count
            // as the single run "abcd", whether the document keeps them as one piece or two.
            if (!p.runs.empty() && p.runs.back().second == f.charFormat())
                p.runs.back().first += f.text();
            else
                p.runs.emplace_back(f.text(), f.charFormat());
        }
        s.paragraphs.push_back(p);
    }
    return s;
}

// All tagged formats share one font and differ in the tag alone, so a copy that lost or mixed up
// tags would show as different runs.
QTextCharFormat tagged(int tag)
{
    QTextCharFormat f = fontFormat(QStringLiteral("DejaVu Sans"), 12);
    CCText::setTextTag(f, CCTextTagAttribute(tag));
    return f;
}

using Writer = std::function<void(QTextDocument *)>;

// One kind of text to copy; the name appears in the trace when an expectation fails.
struct Case
{
    const char *name;
    Writer write;
    // Whether a copy into a used text has the formats of the engine's own copy (a table's
    // cells, copied into one, keep the marks the engine's copy leaves out).
    bool sameAsEnginesIntoUsed = true;
};

const std::vector<Case> &cases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Case> all{
        {"columns of tagged runs, paragraphs of their own styles",
         [](QTextDocument *d) {
             QTextCursor c(d);
             QTextBlockFormat stops;
             stops.setTabPositions({QTextOption::Tab(40, QTextOption::LeftTab), QTextOption::Tab(160, QTextOption::RightTab)});
             QTextBlockFormat centred;
             centred.setAlignment(Qt::AlignHCenter);
             centred.setLineHeight(140, QTextBlockFormat::ProportionalHeight);
             c.setBlockFormat(stops);
             c.setBlockCharFormat(fontFormat(QStringLiteral("Liberation Serif"), 20, true));
             for (int i = 0; i < 40; ++i) {
                 // A new document already has one paragraph, so a block is inserted only from the
                 // second round on. That first paragraph keeps the tab stops; after it each third
                 // one is centred, such as i = 3, and the mark sizes run from 9 to 12.
                 if (i)
                     c.insertBlock(i % 3 ? stops : centred, fontFormat(QStringLiteral("DejaVu Sans"), 9 + i % 4));
                 // Each paragraph gets five runs: tagged number, plain tab, tagged title, plain
                 // tab, tagged time.
                 c.insertText(QString::number(i + 1), tagged(1));
                 c.insertText(QStringLiteral("\t"), fontFormat(QStringLiteral("DejaVu Sans"), 12));
                 c.insertText(QStringLiteral("Song %1").arg(i), tagged(2));
                 c.insertText(QStringLiteral("\t"), fontFormat(QStringLiteral("DejaVu Sans"), 12));
                 c.insertText(QStringLiteral("%1:00").arg(i % 9), tagged(3));
             }
         }},
        {"line breaks inside paragraphs, an empty paragraph and a last one with a mark only",
         [](QTextDocument *d) {
             QTextCursor c(d);
             // A line separator breaks the line but not the paragraph, so both words stay in one
             // block.
             c.insertText(QStringLiteral("one") + QChar::LineSeparator + QStringLiteral("two"), fontFormat(QStringLiteral("DejaVu Sans"), 11, false, true));
             // This paragraph stays empty, as the next line starts another one straight away.
             c.insertBlock();
             c.insertBlock(QTextBlockFormat(), fontFormat(QStringLiteral("Liberation Serif"), 30));
         }},
        {"an empty text whose one paragraph has a style",
         [](QTextDocument *d) {
             QTextBlockFormat right;
             right.setAlignment(Qt::AlignRight);
             QTextCursor c(d);
             // No character is inserted, so the style and the mark are all there is to copy.
             c.setBlockFormat(right);
             c.setBlockCharFormat(fontFormat(QStringLiteral("Liberation Serif"), 18));
         }},
        {"a picture in the line, markers of one list of its own",
         [](QTextDocument *d) {
             QTextCursor c(d);
             QTextCharFormat marker = fontFormat(QStringLiteral("DejaVu Sans"), 12);
             // The list is a property of the marker's characters, so the paragraph itself points
             // at no list object, unlike in the next case.
             CCText::setTextList(marker, CCTextListRef::make(kListBullet));
             c.insertText(QStringLiteral("1. "), marker);
             QTextImageFormat picture;
             picture.setName(QStringLiteral("cover.png"));
             picture.setWidth(20);
             picture.setHeight(10);
             // The picture stands in the text as a single character whose format holds name and
             // size, and so makes a run of its own.
             c.insertImage(picture);
             c.insertText(QStringLiteral(" after"));
         }},
        {"a list of the text engine's own (its paragraphs point at a list object)",
         [](QTextDocument *d) {
             QTextCursor c(d);
             c.insertText(QStringLiteral("before"));
             // Starts a new paragraph as the first list item, which leaves "before" outside the
             // list.
             c.insertList(QTextListFormat::ListDisc);
             c.insertText(QStringLiteral("item"));
         }},
        {"a table (a frame of its own)",
         [](QTextDocument *d) {
             QTextCursor c(d);
             c.insertText(QStringLiteral("above"));
             c.insertTable(2, 2);
             // insertTable leaves the cursor in the first cell, so this text lands there and the
             // other three cells stay empty.
             c.insertText(QStringLiteral("cell"));
         },
         false},
    };
    return all;
}

std::unique_ptr<QTextDocument> written(const Writer &write)
{
    auto d = std::make_unique<QTextDocument>();
    // Comes before the settings below, so that these have the last word over what the preparation
    // sets.
    CCText::prepareStorage(d.get());
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPointSizeF(15);
    d->setDefaultFont(font);
    // A merely prepared text has margin 0, as the end of the test shows; a value of 3 makes it
    // visible whether a copy took the setting over.
    d->setDocumentMargin(3);
    d->setPageSize(QSizeF(300, 400));
    d->setIndentWidth(17);
    write(d.get());
    return d;
}

} // namespace

// A copy holds what the text engine's own copy holds, run for run and paragraph for paragraph,
// with the text's settings; nothing of its making can be undone.
TEST(TextCopy, CopiesHoldEveryRunAndParagraphAsTheEnginesOwn)
{
    for (const Case &k : cases()) {
        SCOPED_TRACE(k.name);
        const std::unique_ptr<QTextDocument> source = written(k.write);
        const std::unique_ptr<QTextDocument> reference(source->clone());
        // The source is only read, and it is compared with the copy afterwards.
        const std::unique_ptr<QTextDocument> copy = CCText::copyOf(*source);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->toPlainText(), source->toPlainText());
        EXPECT_TRUE(shapeOf(*copy) == shapeOf(*reference));
        EXPECT_EQ(copy->defaultFont(), source->defaultFont());
        EXPECT_EQ(copy->documentMargin(), 3);
        EXPECT_EQ(copy->pageSize(), QSizeF(300, 400));
        EXPECT_EQ(copy->indentWidth(), 17);
        EXPECT_TRUE(copy->defaultTextOption().useDesignMetrics());
        EXPECT_EQ(copy->defaultTextOption().tabStopDistance(), source->defaultTextOption().tabStopDistance());
        EXPECT_EQ(copy->rootFrame()->childFrames().size(), source->rootFrame()->childFrames().size());
        // Making the copy must leave no steps to undo, yet recording has to be on again for the
        // edits that follow.
        EXPECT_FALSE(copy->isUndoAvailable());
        EXPECT_TRUE(copy->isUndoRedoEnabled());

        // Into a text that held something else: its own settings stay.
        QTextDocument into;
        // Prepared in the same way as the source but given none of its settings, so the two can be
        // told apart below.
        CCText::prepareStorage(&into);
        // Two paragraphs with a tag that no case uses: any text, paragraph or format left over
        // from before would show in the comparisons.
        QTextCursor(&into).insertText(QStringLiteral("old text\nin two paragraphs"), tagged(7));
        CCText::copyContent(*source, &into);
        EXPECT_EQ(into.toPlainText(), source->toPlainText());
        if (k.sameAsEnginesIntoUsed) {
            EXPECT_TRUE(shapeOf(into) == shapeOf(*reference));
        }
        // Holds for the table as well, whose shape is not compared here: the number of paragraphs
        // and of frames must still agree.
        EXPECT_EQ(into.blockCount(), source->blockCount());
        EXPECT_EQ(into.rootFrame()->childFrames().size(), source->rootFrame()->childFrames().size());
        EXPECT_EQ(into.documentMargin(), 0);
        EXPECT_EQ(into.defaultFont(), CCText::defaultFont());
    }
}
