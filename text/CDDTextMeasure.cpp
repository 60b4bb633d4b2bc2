// Measuring and fitting of simple texts: content size, first baseline, blank widths, the kern
// that justifies a single line, and the transfer of a style onto new data by data-field tag.

#include "text/CDDText.h"

#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextEditorSession.h"
#include "text/CCTextRuns_p.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QHash>
#include <QTextCursor>
#include <QTextLayout>

#include <cmath>

namespace {

// Sets a container to the huge measuring size for the life of the object.
class HugeContainer
{
public:
    // The old size is read in the initialiser list, before the body overwrites it. The pointer is
    // not owned, so the container has to outlive this object.
    explicit HugeContainer(CCTextContainer *c) : mContainer(c), mSaved(c->containerSize())
    {
        mContainer->setContainerSize(QSizeF(CCTextContainer::kHugeSize, CCTextContainer::kHugeSize));
    }
    ~HugeContainer() { mContainer->setContainerSize(mSaved); }

private:
    CCTextContainer *mContainer;
    QSizeF mSaved;
};

// The justification converges geometrically; a text that does not converge stops here.
constexpr int kMaxJustifyRounds = 100;

} // namespace

// Lays the text out unbounded and takes the widest used line, with a floor of 3 and 1 added at the
// end: a widest line of 120.5 gives 121.5, and a text without line fragments gives 4.
double CDDText::getContSizeX()
{
    HugeContainer huge(mContainer.get());
    double width = 3.0;
    for (const CCLineFragment &f : mLayoutManager->lineFragmentsForTextContainer(mContainer.get()))
        width = qMax(width, f.used.width());
    return width + 1.0;
}

double CDDText::getContSizeY()
{
    if (!isEmpty()) {
        HugeContainer huge(mContainer.get());
        return mLayoutManager->boundingRectForGlyphRange({0, length()}, mContainer.get()).height();
    }
    // An empty text has no glyphs to measure, so its height comes from the separate spacing
    // layout.
    HugeContainer huge(mSpacingTextContainer.get());
    return mSpacingLayoutManager->boundingRectForGlyphRange({0, 0}, mSpacingTextContainer.get()).height();
}

double CDDText::GetBaseLineOffset()
{
    // With no first glyph to ask, the baseline is reckoned from the font: a line height of 14 and
    // a descent of 3 give 11.
    if (isEmpty()) {
        const QFont font = GetFont(nullptr);
        const QFontMetricsF fm(CCText::layoutFont(font));
        return mLayoutManager->defaultLineHeightForFont(font) - fm.descent();
    }
    // Declared outside the condition so that the huge size lasts until both values below are read.
    // It is needed only when the container holds fewer glyphs than the text has.
    std::unique_ptr<HugeContainer> huge;
    if (mLayoutManager->glyphRangeForTextContainer(mContainer.get()).length < length())
        huge = std::make_unique<HugeContainer>(mContainer.get());
    const float top = float(mLayoutManager->lineFragmentRectForGlyphAtIndex(0).y());
    const float baseline = float(mLayoutManager->locationForGlyphAtIndex(0).y());
    return double(top + baseline);
}

double CDDText::minSizeY() const
{
    bool mixed = false;
    const CCTextAttributes a = GetFontAttr(&mixed);
    return mLayoutManager->defaultLineHeightForFont(CCTextRuns::effectiveFont(&mContents, a.character));
}

double CDDText::getContOffsetX() const
{
    return mContainer->lineFragmentPadding();
}

double CDDText::getDefXSpacing()
{
    const QList<CCLineFragment> lines = mSpacingLayoutManager->lineFragmentsForTextContainer(mSpacingTextContainer.get());
    if (lines.isEmpty())
        return 0;
    // The used width counts the padding on both sides: 20 used with a padding of 5 leaves 10.
    return lines.first().used.width() - 2 * mSpacingTextContainer->lineFragmentPadding();
}

double CDDText::getSpaceXSpacing(const char *s) const
{
    if (!s)
        return 0;
    QTextLayout tl(QString::fromUtf8(s), CCText::layoutFont(GetFont(nullptr)));
    QTextOption o;
    o.setUseDesignMetrics(true);
    // Without this flag Qt leaves trailing blanks out of the natural width, and a string of spaces
    // would measure 0.
    o.setFlags(QTextOption::IncludeTrailingSpaces);
    o.setWrapMode(QTextOption::NoWrap);
    tl.setTextOption(o);
    tl.beginLayout();
    QTextLine line = tl.createLine();
    if (line.isValid())
        line.setLineWidth(CCTextContainer::kHugeSize);
    tl.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0.0;
}

// Finds the kern by trial: each round spreads the missing width over the characters, applies it to
// the text and measures again. The target is compared with getContSizeX(), so it must include that
// method's extra point. The text keeps the last kern applied; a text already wider than the target
// gives 0.
float CDDText::getCharacterSpacingForJustifyAligment(double target)
{
    const int n = length();
    if (n > 0)
        CCTextRuns::setProperty(&mContents, {0, n}, CCTextProperty::Kern, 0.0);
    if (n <= 1)
        return 0;
    const double startWidth = getContSizeX();
    // With 5 characters, a width of 100 and a target of 120, the first round gives 20 / 4 = 5. Two
    // characters have one gap but divide by 2, so each round closes about half of the rest.
    const int divisor = n > 2 ? n - 1 : n;
    float kern = 0;
    for (int round = 0; round < kMaxJustifyRounds; ++round) {
        const double width = getContSizeX();
        if (std::abs(target - width) <= 0.1)
            break;
        const double k = CCText::kern(CCTextRuns::charFormatAt(&mContents, 0));
        kern = float(k + (target - width) / divisor);
        if (kern < 0)
            return 0;
        // The last character gets no kern, as space after it would widen the line without
        // spreading the text.
        CCTextRuns::setProperty(&mContents, {0, n - 1}, CCTextProperty::Kern, double(kern));
        // The width did not react to the kern, so further rounds would change nothing.
        if (getContSizeX() == startWidth)
            break;
    }
    return kern;
}

void CDDText::SetJustifiedSpacingCharacter(float kern)
{
    const int n = length();
    // Cleared over the whole text first, because the range set below leaves out the last
    // character, which could otherwise keep an older kern.
    if (n > 0)
        CCTextRuns::setProperty(&mContents, {0, n}, CCTextProperty::Kern, 0.0);
    if (n >= 2)
        CCTextRuns::setProperty(&mContents, {0, n - 1}, CCTextProperty::Kern, double(kern));
    resetEditorContainer();
}

// Styles are looked up by tag number, and the first run with a given tag supplies its style. If
// this text has tags 3 and 5 and the target 3 and 7, run 3 takes style 3, while run 7 takes the
// default style and keeps its tag.
void CDDText::copyAttributesToString(QTextDocument *target) const
{
    if (!target || isEmpty())
        return;
    static const QString kDefaultKey = QStringLiteral("Default Attributes Key");
    QHash<QString, CCTextAttributes> styles;
    for (const CCTextRuns::Run &r : CCTextRuns::runs(&mContents, true)) {
        const QString key = CCText::hasTextTag(r.character) ? QString::number(CCText::textTag(r.character).tag()) : kDefaultKey;
        if (!styles.contains(key))
            styles.insert(key, {r.character, r.paragraph});
    }
    if (!styles.contains(kDefaultKey)) {
        // No untagged run: the style of a tagged one, without its tag.
        CCTextAttributes def = styles.begin().value();
        def.character.clearProperty(CCTextProperty::TextTag);
        styles.insert(kDefaultKey, def);
    }
    // Adding a style keeps what it does not name, among them the target run's own tag.
    auto merged = [](const QTextCharFormat &style, const QTextCharFormat &own) {
        QTextCharFormat f = own;
        // The style wins over the run's own values here, so the tag has to be put back afterwards.
        f.merge(style);
        if (own.hasProperty(CCTextProperty::TextTag))
            f.setProperty(CCTextProperty::TextTag, own.property(CCTextProperty::TextTag));
        else
            f.clearProperty(CCTextProperty::TextTag);
        return f;
    };
    // Block formats are merged further down, so old paragraph settings that the new style does not
    // name would survive unless they are cleared first.
    const bool hadParagraphStyle = !CCTextRuns::blockFormatAt(target, 0).properties().isEmpty();
    QTextCursor c(target);
    c.beginEditBlock();
    if (hadParagraphStyle)
        CCTextRuns::setBlockFormat(target, {0, CCText::length(target)}, QTextBlockFormat());
    for (const CCTextRuns::Run &r : CCTextRuns::runs(target, false)) {
        QString key = kDefaultKey;
        if (CCText::hasTextTag(r.character)) {
            const QString tagKey = QString::number(CCText::textTag(r.character).tag());
            if (styles.contains(tagKey))
                key = tagKey;
        }
        // The key is present by now, either as a matched tag or as the default, so this lookup
        // inserts nothing.
        const CCTextAttributes &style = styles[key];
        CCTextRuns::setCharFormat(target, r.range, merged(style.character, r.character));
        if (!style.paragraph.properties().isEmpty())
            CCTextRuns::changeBlocks(target, r.range, [&style](QTextBlockFormat &f) { f.merge(style.paragraph); });
    }
    c.endEditBlock();
}
