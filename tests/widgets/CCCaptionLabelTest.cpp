/*
 * Compares the size hints of a caption label with those of a plain QLabel that went through the
 * same changes. Each case starts with a fresh pair, applies its setting, then adds text, a larger
 * font and new margins in turn, comparing after each change. The changes add up, and because sizes
 * were already requested before each of them, a remembered measurement that was not renewed would
 * show as a mismatch.
 */
#include "widgets/CCCaptionLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLineEdit>

#include <functional>

namespace {

// Two labels that must go through identical changes, since a setting made on only one of them
// would make the size comparison meaningless.
struct Pair
{
    QLabel plain;
    CCCaptionLabel caption;

    // Both labels are changed through a QLabel reference. Setters such as setText() and setFont()
    // are not virtual, so the caption label cannot depend on its own versions of them being called
    // and has to notice the change by other means.
    void apply(const std::function<void(QLabel &)> &change)
    {
        change(plain);
        change(caption);
    }
};

} // namespace

// Whatever it shows, a caption label asks for the sizes a QLabel asks for: measured once for one
// line of plain text, by QLabel for the rest. A change of text, font or style is measured anew.
TEST(CaptionLabel, AsksForTheSizesAQLabelAsksFor)
{
    QFont small = QApplication::font();
    small.setPixelSize(10);
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Declared before the labels so that it outlives them, as setBuddy() only keeps a pointer.
    QLineEdit buddy;
    const struct
    {
        const char *name;
        std::function<void(QLabel &)> set;
    } cases[] = {
        {"caption", [](QLabel &l) { l.setText(QStringLiteral("Outer Diameter:")); }},
        {"right aligned", [](QLabel &l) {
             l.setText(QStringLiteral("Width:"));
             l.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
         }},
        {"centred", [](QLabel &l) {
             l.setText(QStringLiteral("Corner Radius"));
             l.setAlignment(Qt::AlignCenter);
         }},
        {"small font", [&](QLabel &l) {
             l.setFont(small);
             l.setText(QStringLiteral("Fold Line:"));
         }},
        {"bold", [&](QLabel &l) {
             l.setFont(bold);
             l.setText(QStringLiteral("Design Element"));
         }},
        {"contents margins", [](QLabel &l) {
             l.setContentsMargins(3, 1, 7, 2);
             l.setText(QStringLiteral("Height:"));
         }},
        {"minimum size", [](QLabel &l) {
             l.setMinimumSize(150, 30);
             l.setText(QStringLiteral("Inner:"));
         }},
        {"right to left", [](QLabel &l) { l.setText(QString::fromUtf8("\xd7\xa8\xd7\x95\xd7\x97\xd7\x91:")); }},
        {"tab", [](QLabel &l) { l.setText(QStringLiteral("Name\tValue")); }},
        // Measured by QLabel.
        {"wrapped", [](QLabel &l) {
             l.setWordWrap(true);
             l.setText(QStringLiteral("A summary of the element's type and the paper it is printed on"));
         }},
        {"rich text", [](QLabel &l) { l.setText(QStringLiteral("<b>Type:</b> CD Label")); }},
        {"two lines", [](QLabel &l) { l.setText(QStringLiteral("Type\nMedia")); }},
        {"margin", [](QLabel &l) {
             l.setMargin(4);
             l.setText(QStringLiteral("Width:"));
         }},
        {"indent", [](QLabel &l) {
             l.setIndent(9);
             l.setText(QStringLiteral("Width:"));
         }},
        {"frame", [](QLabel &l) {
             l.setFrameStyle(QFrame::Box | QFrame::Plain);
             l.setText(QStringLiteral("Width:"));
         }},
        {"buddy", [&](QLabel &l) {
             l.setBuddy(&buddy);
             // With a buddy set, the ampersand marks a shortcut and is not drawn, so it must not
             // count towards the width.
             l.setText(QStringLiteral("&Width:"));
         }},
        {"empty", [](QLabel &l) { l.clear(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Pair labels;
        labels.apply(c.set);
        EXPECT_EQ(labels.caption.sizeHint(), labels.plain.sizeHint());
        EXPECT_EQ(labels.caption.minimumSizeHint(), labels.plain.minimumSizeHint());

        labels.apply([](QLabel &l) { l.setText(l.text() + QStringLiteral(" and more")); });
        EXPECT_EQ(labels.caption.sizeHint(), labels.plain.sizeHint()) << "another text";
        QFont bigger = labels.plain.font();
        // pixelSize() is -1 for a font sized in points, and then 20 is used; the small font goes
        // from 10 to 16.
        bigger.setPixelSize(bigger.pixelSize() > 0 ? bigger.pixelSize() + 6 : 20);
        labels.apply([&](QLabel &l) { l.setFont(bigger); });
        EXPECT_EQ(labels.caption.sizeHint(), labels.plain.sizeHint()) << "another font";
        EXPECT_EQ(labels.caption.minimumSizeHint(), labels.plain.minimumSizeHint()) << "another font";
        // Replaces the margins that one of the cases set at the start. The new ones add 4 + 9 = 13
        // to the width and 2 + 5 = 7 to the height.
        labels.apply([](QLabel &l) { l.setContentsMargins(4, 2, 9, 5); });
        EXPECT_EQ(labels.caption.sizeHint(), labels.plain.sizeHint()) << "other margins";
    }
}
