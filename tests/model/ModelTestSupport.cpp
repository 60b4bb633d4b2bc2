/*
 * Supplies the model tests with a traceable component, temporary class registration, archive round
 * trips and deep comparison. A round trip runs from writeRoot through throughPropertyList to
 * readingArchive, and the objects read back are then compared with the originals. The comparison
 * descends from a document to its sides, their component lists, single components and the children
 * of groups, and `where` grows on the way so that a failure names its place. The tracking
 * containers of TestBox are static and keep their contents from one test to the next within a
 * process.
 */
#include "ModelTestSupport.h"

#include "model/CFTADocument.h"
#include "model/CFTDefComponent.h"
#include "model/CFTGroup.h"
#include "platform/PropertyList.h"

namespace modeltest {

namespace {
// Rounding to three decimals moves a value by at most 0.0005, and the rest is slack for floating
// point. For example 12.34567 comes back as 12.346, which is 0.00033 off.
constexpr double kArchiveTolerance = 0.0006; // doubles are stored with three decimals
}

// Every box enters its address in the registry here, whether a test or a registered maker creates
// it; the destructor depends on finding it there.
TestBox::TestBox(double x, double y, double w, double h)
    : CFTComponent(x, y, w, h)
{
    alive().insert(this);
}

TestBox::~TestBox()
{
    // erase returns how many entries it removed. Zero means the address was no longer registered,
    // so the box has been destroyed before; this is counted for a test to check later.
    if (!alive().erase(this))
        ++doubleDestructions();
}

// The set is created on first use, so a box built during static initialisation finds it ready.
// Callers get a reference to the one shared set, and boxes left over from an earlier test still
// show in it.
std::set<const CFTComponent *> &TestBox::alive()
{
    static std::set<const CFTComponent *> set;
    return set;
}

int &TestBox::doubleDestructions()
{
    static int n = 0;
    return n;
}

// Draw appends to this list and nothing here empties it, so a test that checks the order clears it
// first. Destroyed boxes stay listed, so entries serve as addresses to compare, not as objects to
// use.
std::vector<const CFTComponent *> &TestBox::drawOrder()
{
    static std::vector<const CFTComponent *> order;
    return order;
}

// Stores or reads depending on the archive's direction, with the base class fields first both
// ways. Its own keys must be the same in both branches or a round trip loses the field.
bool TestBox::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    if (!CFTComponent::Serialize(archive, list))
        return false;
    if (archive.storing) {
        archive.SetData("Test Label", label);
        archive.SetData("Test Category", int(category));
        archive.SetData("Test Iterator", iterator);
        return true;
    }
    // No branch here writes this key. A test puts it into the stored dictionary to make one box
    // fail to read, and the failure comes after the base class has already taken its fields.
    if (archive.value("Test Broken").isValid())
        return false;
    // Keeps the version this record was read under, so a test can see which one reached the
    // component.
    readVersion = archive.bundleVersion;
    archive.GetData("Test Label", &label);
    archive.GetData("Test Category", &category);
    archive.GetData("Test Iterator", &iterator);
    return true;
}

// Each registration returns a value that is kept in m_previous and registered again by the
// destructor. The slots 0, 1 and 2 stand for TestBox's own class, 9 and 27 in both places.
TestFactoryScope::TestFactoryScope(bool textClasses)
{
    auto maker = [](const CFTComponent *) -> CFTComponent * { return new TestBox; };
    m_previous[0] = FTRegisterComponentClass(TestBox::kClassID, maker);
    // Without text classes a null maker is registered for 9 and 27, so whatever was set for them
    // before is out of force while the scope lives. The cast gives both arms of the conditional a
    // common type, which a lambda and nullptr lack.
    m_previous[1] = FTRegisterComponentClass(9, textClasses ? FTComponentMaker(maker) : nullptr);
    m_previous[2] = FTRegisterComponentClass(27, textClasses ? FTComponentMaker([](const CFTComponent *) -> CFTComponent * {
                                                     // This maker presets a label, so a test can tell a
                                                     // box made for class 27 from one made for 9 or 19.
                                                     auto *b = new TestBox;
                                                     b->label = QStringLiteral("iPhoto title");
                                                     return b;
                                                 })
                                                           : nullptr);
}

// Nested scopes have to end in reverse order, as local variables do; otherwise an older scope's
// makers would be put back over those still in use.
TestFactoryScope::~TestFactoryScope()
{
    FTRegisterComponentClass(TestBox::kClassID, m_previous[0]);
    FTRegisterComponentClass(9, m_previous[1]);
    FTRegisterComponentClass(27, m_previous[2]);
}

// The archive lives only in this call; the callback fills it by reference and the finished
// dictionary is handed out.
QVariantMap writeRoot(const std::function<void(CDDArchive &)> &write)
{
    CDDArchive archive(true, kPackageInMemory);
    write(archive);
    return archive.Dettach();
}

// Writes the dictionary as XML and parses it again, so the reading side sees the values as the
// format returns them and not the original variants.
QVariantMap throughPropertyList(const QVariantMap &root)
{
    QByteArray bytes;
    QString error;
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // with a result. After a failure the test goes on with whatever map the parse gave.
    EXPECT_TRUE(PropertyList::write(root, PropertyList::Format::Xml, &bytes, &error)) << error.toStdString();
    const PropertyList::ReadResult result = PropertyList::read(bytes);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    return result.value.toMap();
}

CDDArchive readingArchive(const QVariantMap &root, int bundleVersion)
{
    CDDArchive archive(false, kPackageInMemory);
    archive.Attach(root);
    // Set after Attach, so the version asked for has the last word. A negative argument, the
    // default, leaves the archive's version alone.
    if (bundleVersion >= 0)
        archive.bundleVersion = bundleVersion;
    return archive;
}

// Picks up the variable `where` from the function it is used in, so it works only where a
// parameter or local of that name exists.
#define EXPECT_CLOSE(a, b) EXPECT_NEAR((a), (b), kArchiveTolerance) << where

// The ASSERT checks leave only this function, so a caller carries on with the next pair and one
// run can report several differences.
void expectComponentsEqual(const CFTComponent *a, const CFTComponent *b, const std::string &where)
{
    ASSERT_TRUE(a && b) << where;
    // Comparing an object with itself would pass every check below, so a copy that merely shares
    // the pointer has to be caught first.
    ASSERT_NE(a, b) << where << ": the same object, not a copy";
    EXPECT_EQ(a->getClassID(), b->getClassID()) << where;
    EXPECT_CLOSE(a->GetOriginX(), b->GetOriginX());
    EXPECT_CLOSE(a->GetOriginY(), b->GetOriginY());
    EXPECT_CLOSE(a->GetSizeX(), b->GetSizeX());
    EXPECT_CLOSE(a->GetSizeY(), b->GetSizeY());
    EXPECT_CLOSE(a->GetAngle(), b->GetAngle());
    EXPECT_EQ(a->IsFlipX(), b->IsFlipX()) << where;
    EXPECT_EQ(a->IsFlipY(), b->IsFlipY()) << where;
    EXPECT_EQ(a->HasShadow(), b->HasShadow()) << where;
    if (a->HasShadow()) {
        EXPECT_CLOSE(a->GetShadow()->getShadowOffsetX(), b->GetShadow()->getShadowOffsetX());
        EXPECT_CLOSE(a->GetShadow()->getShadowOffsetY(), b->GetShadow()->getShadowOffsetY());
        EXPECT_CLOSE(a->GetShadowBlurRadius(), b->GetShadowBlurRadius());
        // Colours are compared as packed 8-bit channels including alpha, so differences finer than
        // one step of 255 do not count.
        EXPECT_EQ(a->GetShadowColor().getData().rgba(), b->GetShadowColor().getData().rgba()) << where;
    }
    EXPECT_EQ(a->IsStroked(), b->IsStroked()) << where;
    if (a->IsStroked()) {
        EXPECT_EQ(a->GetStrokeColor()->getData().rgba(), b->GetStrokeColor()->getData().rgba()) << where;
        // Stroke width gets ten times the usual tolerance: 1.004 against 1 passes here and would
        // fail with EXPECT_CLOSE.
        EXPECT_NEAR(a->GetStrokeWidth(), b->GetStrokeWidth(), 0.006) << where;
        EXPECT_EQ(a->GetLineStyle(), b->GetLineStyle()) << where;
    }
    EXPECT_EQ(a->IsFilled(), b->IsFilled()) << where;
    if (a->IsFilled()) {
        EXPECT_EQ(a->GetFillingType(), b->GetFillingType()) << where;
        // Only the values that the fill type uses are compared: one colour for a plain fill, two
        // colours and the geometry for either gradient. For other types the type alone has to
        // match.
        if (a->GetFillingType() == kFillColor) {
            EXPECT_EQ(a->GetFillColor()->getData().rgba(), b->GetFillColor()->getData().rgba()) << where;
        }
        if (a->GetFillingType() == kFillLinearGradient || a->GetFillingType() == kFillRadialGradient) {
            EXPECT_EQ(a->GetFirstGradientFillColor()->getData().rgba(),
                      b->GetFirstGradientFillColor()->getData().rgba())
                << where;
            EXPECT_EQ(a->GetSecondGradientFillColor()->getData().rgba(),
                      b->GetSecondGradientFillColor()->getData().rgba())
                << where;
            EXPECT_CLOSE(a->GetGradientAngle(), b->GetGradientAngle());
            EXPECT_CLOSE(a->GetGradientOffset(), b->GetGradientOffset());
            EXPECT_CLOSE(a->GetGradientRadialAngle(), b->GetGradientRadialAngle());
            EXPECT_CLOSE(a->GetGradientRadialOffset(), b->GetGradientRadialOffset());
            EXPECT_CLOSE(a->GetGradientRadius(), b->GetGradientRadius());
            EXPECT_CLOSE(a->GetGradientWidth(), b->GetGradientWidth());
        }
    }
    EXPECT_EQ(a->GetWrapType(), b->GetWrapType()) << where;
    EXPECT_CLOSE(a->GetInset(), b->GetInset());
    // The cast gives null for other components, which skips the block. Counters such as `draws`
    // and the read version are left out, because they describe what happened to an instance and
    // not its content.
    if (auto *ta = dynamic_cast<const TestBox *>(a)) {
        auto *tb = dynamic_cast<const TestBox *>(b);
        ASSERT_TRUE(tb) << where;
        EXPECT_EQ(ta->label, tb->label) << where;
        EXPECT_EQ(ta->category, tb->category) << where;
        EXPECT_EQ(ta->iterator, tb->iterator) << where;
    }
    if (auto *ga = dynamic_cast<const CFTGroup *>(a)) {
        auto *gb = dynamic_cast<const CFTGroup *>(b);
        ASSERT_TRUE(gb) << where;
        // Groups recurse through the list comparison, so nesting of any depth is covered and the
        // place reads like "page 0 front[2]/group[1]".
        expectListsEqual(ga->getComponents(), gb->getComponents(), where + "/group");
    }
}

void expectListsEqual(const FTComponentList &a, const FTComponentList &b, const std::string &where)
{
    // A size mismatch stops here, which keeps the indexing of `b` below in range. Elements are
    // paired by position, so the same components in another order count as different.
    ASSERT_EQ(a.size(), b.size()) << where;
    for (size_t i = 0; i < a.size(); ++i)
        expectComponentsEqual(a[i], b[i], where + "[" + std::to_string(i) + "]");
}

// Both documents are passed along with their sides because a side's master is a pointer, which can
// be compared only as an index within its own document.
void expectSidesEqual(const CFTCoreDoc &da, const CFTCoreDoc::ftSide *a, const CFTCoreDoc &db,
                      const CFTCoreDoc::ftSide *b, const std::string &where)
{
    ASSERT_TRUE(a && b) << where;
    EXPECT_EQ(a->orientation, b->orientation) << where;
    EXPECT_EQ(a->note.getData(), b->note.getData()) << where;
    EXPECT_EQ(a->comment.getData(), b->comment.getData()) << where;
    expectListsEqual(a->background, b->background, where + " back");
    expectListsEqual(a->foreground, b->foreground, where + " front");
    // Has to stop on a mismatch, since the loop indexes both lists by the size of the first.
    ASSERT_EQ(a->guidelines.size(), b->guidelines.size()) << where;
    for (size_t i = 0; i < a->guidelines.size(); ++i) {
        EXPECT_EQ(a->guidelines[i]->guideType, b->guidelines[i]->guideType) << where;
        EXPECT_CLOSE(a->guidelines[i]->position, b->guidelines[i]->position);
        EXPECT_EQ(a->guidelines[i]->locked, b->guidelines[i]->locked) << where;
    }
    // Master pages by position in their own element.
    auto masterIndex = [](const CFTCoreDoc &d, const CFTCoreDoc::ftSide *m) {
        for (int i = 0; i < d.getSidesCount(true); ++i)
            if (d.getPage(unsigned(i), true) == m)
                return i;
        // A side without a master gives -1, as does one whose master is not among the document's
        // master pages; two such sides count as equal.
        return -1;
    };
    EXPECT_EQ(masterIndex(da, a->master), masterIndex(db, b->master)) << where;
}

// Takes the documents by reference, so unlike the functions above it needs no null check. It goes
// from the document's own values through the layout and default styles to the sides.
void expectElementsEqual(const CFTCoreDoc &a, const CFTCoreDoc &b, const std::string &where)
{
    EXPECT_EQ(a.getDocumentType(), b.getDocumentType()) << where;
    EXPECT_CLOSE(a.GetLabelSizeX(), b.GetLabelSizeX());
    EXPECT_CLOSE(a.GetLabelSizeY(), b.GetLabelSizeY());
    EXPECT_EQ(a.getPaperColor().getData().rgba(), b.getPaperColor().getData().rgba()) << where;
    EXPECT_EQ(a.getUnits(), b.getUnits()) << where;
    const FTLayoutRecord &la = a.getLayout(), &lb = b.getLayout();
    EXPECT_EQ(la.manufacturer.getData(), lb.manufacturer.getData()) << where;
    EXPECT_EQ(la.ID.getData(), lb.ID.getData()) << where;
    EXPECT_EQ(la.description.getData(), lb.description.getData()) << where;
    EXPECT_EQ(la.columns, lb.columns) << where;
    EXPECT_EQ(la.rows, lb.rows) << where;
    EXPECT_CLOSE(la.cornerRadius, lb.cornerRadius);
    EXPECT_CLOSE(la.innerDiameter, lb.innerDiameter);
    EXPECT_CLOSE(la.outerDiameter, lb.outerDiameter);
    EXPECT_CLOSE(la.pageWidth, lb.pageWidth);
    EXPECT_EQ(la.autoLayout, lb.autoLayout) << where;
    EXPECT_EQ(la.ellipse, lb.ellipse) << where;
    // The fold lines are indexed in parallel as well, so differing counts end the comparison
    // before the styles and sides are reached.
    ASSERT_EQ(a.getFoldLines().size(), b.getFoldLines().size()) << where;
    for (size_t i = 0; i < a.getFoldLines().size(); ++i) {
        EXPECT_CLOSE(a.getFoldLines()[i].x1, b.getFoldLines()[i].x1);
        EXPECT_CLOSE(a.getFoldLines()[i].y2, b.getFoldLines()[i].y2);
    }
    // Default styles.
    const CFTDefComponentBox *ba = a.getDefComponentBox(), *bb = b.getDefComponentBox();
    EXPECT_EQ(ba->IsStroked(), bb->IsStroked()) << where;
    EXPECT_EQ(ba->GetStrokeColor()->getData().rgba(), bb->GetStrokeColor()->getData().rgba()) << where;
    EXPECT_EQ(ba->GetFillColor()->getData().rgba(), bb->GetFillColor()->getData().rgba()) << where;
    EXPECT_NEAR(ba->GetStrokeWidth(), bb->GetStrokeWidth(), 0.006) << where;
    const CFTDefComponentText *ta = a.getDefComponentText(), *tb = b.getDefComponentText();
    EXPECT_EQ(ta->IsFilled(), tb->IsFilled()) << where;
    EXPECT_EQ(ta->GetTextColor()->getData().rgba(), tb->GetTextColor()->getData().rgba()) << where;
    EXPECT_EQ(ta->GetAlignment(), tb->GetAlignment()) << where;
    EXPECT_EQ(ta->HasShadow(), tb->HasShadow()) << where;
    EXPECT_EQ(ta->GetFont(nullptr).family(), tb->GetFont(nullptr).family()) << where;
    // Family and size must match exactly, with no tolerance, unlike the measurements above.
    EXPECT_EQ(ta->GetFont(nullptr).pointSizeF(), tb->GetFont(nullptr).pointSizeF()) << where;
    // Sides.
    ASSERT_EQ(a.getSidesCount(true), b.getSidesCount(true)) << where;
    for (int i = 0; i < a.getSidesCount(true); ++i) {
        const CFTCoreDoc::ftSide *ma = a.getPage(unsigned(i), true), *mb = b.getPage(unsigned(i), true);
        expectSidesEqual(a, ma, b, mb, where + " master " + std::to_string(i));
        // Margins are checked here and not in expectSidesEqual, so they are compared for master
        // pages only.
        EXPECT_CLOSE(ma->topMargin, mb->topMargin);
        EXPECT_CLOSE(ma->bottomMargin, mb->bottomMargin);
        EXPECT_CLOSE(ma->leftMargin, mb->leftMargin);
        EXPECT_CLOSE(ma->rightMargin, mb->rightMargin);
    }
    ASSERT_EQ(a.getSidesCount(false), b.getSidesCount(false)) << where;
    for (int i = 0; i < a.getSidesCount(false); ++i)
        expectSidesEqual(a, a.getPage(unsigned(i), false), b, b.getPage(unsigned(i), false),
                         where + " page " + std::to_string(i));
    // Casting pointers gives null where casting references would throw. The extra fields are
    // compared only when both documents are of this class; with a plain CFTCoreDoc on either side
    // the shared part above is all that counts.
    auto *ea = dynamic_cast<const CFTADocument *>(&a);
    auto *eb = dynamic_cast<const CFTADocument *>(&b);
    if (ea && eb) {
        EXPECT_EQ(ea->mPaperFormatName.getData(), eb->mPaperFormatName.getData()) << where;
        EXPECT_EQ(ea->mPresetName.getData(), eb->mPresetName.getData()) << where;
        EXPECT_CLOSE(ea->mLeftIndent, eb->mLeftIndent);
        EXPECT_CLOSE(ea->mSkewLength, eb->mSkewLength);
        EXPECT_CLOSE(ea->mMargineInnerDiameter, eb->mMargineInnerDiameter);
        EXPECT_CLOSE(ea->mMargineOuterDiameter, eb->mMargineOuterDiameter);
        EXPECT_EQ(ea->mIsWrap, eb->mIsWrap) << where;
    }
}

} // namespace modeltest
