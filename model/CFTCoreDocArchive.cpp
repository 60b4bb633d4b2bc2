// Writing and reading a design element through the document archive.

#include "model/CFTCoreDoc.h"

#include "foundation/CDDArchive.h"
#include "foundation/FTBundle.h"
#include "model/CFTComponent.h"
#include "model/CFTDefComponent.h"
#include "model/FTFoldLines.h"

#include <QDebug>

namespace {

// Highest bundle version for which a missing layout record makes Serialize look for the record's
// keys directly in the element's archive. The bound is inclusive: a 478 file takes that path,
// while a 479 file without a record gets the "No Name" defaults.
constexpr int kLastOldLayoutVersion = 478;

// Holds the converter for older fold records and returns it by reference, so the setter can
// exchange it in place. It is null until one is set, and readFoldLines tests for that before
// calling.
FTOldFoldLinesCalculator &oldFoldLinesCalculator()
{
    static FTOldFoldLinesCalculator calculator = nullptr;
    return calculator;
}

// The array is opened without a name, each component is added under a null key, and the name is
// given only when the array is closed. BeginArrayData and EndArrayData must therefore stay paired
// around the loop. Components go out in list order, which is their stacking order.
void writeComponents(const CDDArchive &archive, const char *key, const FTComponentList &list)
{
    archive.BeginArrayData();
    for (CFTComponent *c : list) {
        CDDArchive child(&archive, c, static_cast<FTComponentList *>(nullptr));
        archive.SetData(nullptr, child);
    }
    archive.EndArrayData(key);
}

// Reads one array of component records; a record that does not read is left out (the factory
// counts it in the current read report).
void readComponents(const CDDArchive &archive, const char *key, FTComponentList *list)
{
    CDDArchive array(&archive, -1);
    array.SetArchivePath(archive.GetArchivePath());
    if (!archive.GetData(key, array))
        return;
    const int count = array.countObjectsInArray();
    for (int i = 0; i < count; ++i)
        CFTComponent::SerializeFromArchive(CDDArchive(&array, i), list, nullptr);
}

} // namespace

// Returns the converter that was set before, so a caller can put it back later. Passing null turns
// the conversion off; readFoldLines then only adds a message to the read report.
FTOldFoldLinesCalculator FTSetOldFoldLinesCalculator(FTOldFoldLinesCalculator calculator)
{
    return std::exchange(oldFoldLinesCalculator(), calculator);
}

// Works in both directions, chosen by archive.storing. An empty list writes nothing, and a missing
// key reads back as success with the list untouched, so the two cases match. The list is not
// cleared before reading. False means a null list or at least one record that did not read.
bool CFTCoreDoc::SerializeComponents(CDDArchive &archive, FTComponentList *list)
{
    if (!list)
        return false;
    if (archive.storing) {
        if (list->empty())
            return true;
        archive.BeginArrayData();
        for (CFTComponent *c : *list) {
            CDDArchive child(&archive, c, list);
            archive.SetData(nullptr, child);
        }
        archive.EndArrayData(key_Components);
        return true;
    }
    CDDArchive reader(false, kPackageInMemory);
    if (!archive.GetData(key_Components, reader))
        return true;
    // A failed record does not end the loop. If the third of five fails, the other four are still
    // tried and the result is false.
    bool allRead = true;
    const int count = reader.countObjectsInArray();
    for (int i = 0; i < count; ++i)
        if (!CFTComponent::SerializeFromArchive(CDDArchive(&reader, i), list, nullptr))
            allRead = false;
    return allRead;
}

void CFTCoreDoc::writeLayoutRecord(const CDDArchive &r) const
{
    r.SetData(key_Manufacturer, mLayout.manufacturer.getData());
    r.SetData(key_ID, mLayout.ID.getData());
    r.SetData(key_Description, mLayout.description.getData());
    r.SetData(key_Category, mLayout.category.getData());
    r.SetData(key_PageSize, mLayout.pageSizeName.getData());
    r.SetData(key_BackgroundFile, mLayout.backgroundFile.getData());
    r.SetData(key_Columns, mLayout.columns);
    r.SetData(key_Rows, mLayout.rows);
    // Only measures above zero are stored. readLayoutRecord starts each of them at 0, so a key
    // left out here comes back as 0.
    auto positive = [&](const char *key, double v) {
        if (v > 0)
            r.SetData(key, v);
    };
    positive(key_PageWidth, mLayout.pageWidth);
    positive(key_PageHeight, mLayout.pageHeight);
    positive(key_CornerRadius, mLayout.cornerRadius);
    positive(key_TopMargin, mLayout.topMargin);
    positive(key_LeftMargin, mLayout.leftMargin);
    positive(key_HSpace, mLayout.horizontalSpacing);
    positive(key_VSpace, mLayout.verticalSpacing);
    positive(key_InnerDiameterLarge, mLayout.innerDiameter);
    positive(key_OuterDiameter, mLayout.outerDiameter);
    r.SetData(key_IsEllipse, mLayout.ellipse);
    // Stored only when set; the reader starts the flag at false, so a missing key means no
    // automatic layout.
    if (mLayout.autoLayout)
        r.SetData(key_AutoLayout, true);
}

// The three helpers start from an empty text, 0 or false, so a key missing from the record
// replaces what mLayout held before. Columns and rows are read straight into their fields instead
// and rely on the value already there, 2 and 4 in a fresh record.
void CFTCoreDoc::readLayoutRecord(const CDDArchive &r)
{
    auto text = [&](const char *key) {
        QString s;
        r.GetData(key, &s);
        return CDDString(s);
    };
    auto number = [&](const char *key) {
        double v = 0;
        r.GetData(key, &v);
        return v;
    };
    auto flag = [&](const char *key) {
        bool v = false;
        r.GetData(key, &v);
        return v;
    };
    mLayout.manufacturer = text(key_Manufacturer);
    mLayout.ID = text(key_ID);
    mLayout.description = text(key_Description);
    mLayout.category = text(key_Category);
    mLayout.pageSizeName = text(key_PageSize);
    mLayout.backgroundFile = text(key_BackgroundFile);
    r.GetData(key_Columns, &mLayout.columns);
    r.GetData(key_Rows, &mLayout.rows);
    mLayout.pageWidth = number(key_PageWidth);
    mLayout.pageHeight = number(key_PageHeight);
    mLayout.cornerRadius = number(key_CornerRadius);
    mLayout.topMargin = number(key_TopMargin);
    mLayout.leftMargin = number(key_LeftMargin);
    mLayout.horizontalSpacing = number(key_HSpace);
    mLayout.verticalSpacing = number(key_VSpace);
    mLayout.innerDiameter = number(key_InnerDiameterLarge);
    mLayout.outerDiameter = number(key_OuterDiameter);
    mLayout.ellipse = flag(key_IsEllipse);
    mLayout.autoLayout = flag(key_AutoLayout);
    // The printable size comes from the same record but lands in the element's own fields, not in
    // mLayout.
    mPrintableSizeX = number(key_PrintableCardSizeX);
    mPrintableSizeY = number(key_PrintableCardSizeY);
}

// Pages and master pages share this format except for two parts: a page stores which master page
// it uses, and a master page stores its margins. pageIndex matters only for pages; Serialize
// passes -1 for master pages.
void CFTCoreDoc::writeSide(const CDDArchive &a, const ftSide *s, bool master, int pageIndex) const
{
    if (!master) {
        // The master page is stored as its index, so the order in which Serialize writes the
        // master pages must stay the order of mMasterPages.
        a.SetData(key_IndexMasterPage, getMasterPageIndexForPage(unsigned(pageIndex)));
        a.SetData(key_IgnoreMasterPage, false);
    }
    a.SetData(key_PageOrientation, s->orientation);
    // True for even orientations: 0 and 2 give true, 1 and 3 give false.
    a.SetData(key_Horizontal, s->orientation % 2 == 0);
    if (master) {
        a.SetData(key_TopPageMargin, s->topMargin);
        a.SetData(key_BottomPageMargin, s->bottomMargin);
        a.SetData(key_LeftPageMargin, s->leftMargin);
        a.SetData(key_RightPageMargin, s->rightMargin);
    }
    // Note and comment start out as null strings, so a null is swapped for a non-null one before
    // it reaches the archive.
    a.SetData(key_Note, s->note.getData().isNull() ? QString(QLatin1String("")) : s->note.getData());
    a.SetData(key_Comment, s->comment.getData().isNull() ? QString(QLatin1String("")) : s->comment.getData());
    writeComponents(a, key_Components, s->foreground);
    writeComponents(a, key_BackComponents, s->background);
    // The array is written only when there are guidelines; readSide takes a missing key as none.
    if (!s->guidelines.empty()) {
        a.BeginArrayData();
        for (CFTLayoutGuideline *g : s->guidelines) {
            CDDArchive child(&a, g, static_cast<FTComponentList *>(nullptr));
            a.SetData(nullptr, child);
        }
        a.EndArrayData(key_LayoutGuidelines);
    }
}

// Fills a side that the caller has already added to mPages or mMasterPages. For a page, the master
// pages must have been read before, because the stored index is looked up in mMasterPages.
void CFTCoreDoc::readSide(const CDDArchive &a, ftSide *s, int index, bool master)
{
    a.GetData(key_PageOrientation, &s->orientation);
    bool horizontal = false;
    a.GetData(key_Horizontal, &horizontal);
    // This call names the side by index rather than by pointer, which is why the side has to be in
    // its list before it is read.
    SetDocumentRotateOn90RelativeLabel(horizontal, index, master);
    if (master) {
        // A margin missing from a master page record becomes 0, not the 25 or 15 a new side starts
        // with.
        s->topMargin = s->bottomMargin = s->leftMargin = s->rightMargin = 0;
        a.GetData(key_TopPageMargin, &s->topMargin);
        a.GetData(key_BottomPageMargin, &s->bottomMargin);
        a.GetData(key_LeftPageMargin, &s->leftMargin);
        a.GetData(key_RightPageMargin, &s->rightMargin);
    } else {
        int masterIndex = -1;
        a.GetData(key_IndexMasterPage, &masterIndex);
        // An index out of range leaves the page without a master page. With two master pages, 0
        // and 1 are accepted, while 2 and the -1 used for "none" are not.
        if (masterIndex >= 0 && masterIndex < int(mMasterPages.size()))
            s->master = mMasterPages[size_t(masterIndex)].get();
        bool ignored = false;
        a.GetData(key_IgnoreMasterPage, &ignored);
    }
    QString text;
    if (a.GetData(key_Note, &text))
        s->note = CDDString(text);
    // Emptied so that the note just read cannot carry over into the comment.
    text.clear();
    if (a.GetData(key_Comment, &text))
        s->comment = CDDString(text);
    readComponents(a, key_Components, &s->foreground);
    readComponents(a, key_BackComponents, &s->background);
    CDDArchive guides(&a, -1);
    if (a.GetData(key_LayoutGuidelines, guides)) {
        for (int i = 0; i < guides.countObjectsInArray(); ++i)
            CFTLayoutGuideline::SerializeFromArchive(CDDArchive(&guides, i), &s->guidelines);
    }
}

// Reads the fold lines as end points and falls back to the older form when no usable line is
// found. If either of the two nested keys is missing, it returns early and mFoldLines keeps its
// content. It must run after the pages are read, since the conversion asks for the size of page 0.
void CFTCoreDoc::readFoldLines(const CDDArchive &archive)
{
    CDDArchive folds(&archive, -1);
    if (!archive.GetData(key_FoldLinesArray, folds))
        return;
    CDDArchive array(&folds, -1);
    if (!folds.GetData(key_FoldLineLeft, array))
        return;
    const int count = array.countObjectsInArray();
    std::vector<_foldLine> lines;
    for (int i = 0; i < count; ++i) {
        CDDArchive e(&array, i);
        _foldLine f;
        e.GetData(key_PredefFoldX1, &f.x1);
        e.GetData(key_PredefFoldY1, &f.y1);
        e.GetData(key_PredefFoldX2, &f.x2);
        e.GetData(key_PredefFoldY2, &f.y2);
        // A record whose four coordinates are all 0 is dropped. Records of the older form lack
        // these keys and stay at 0 as well, so an array made of them leaves the list empty and
        // leads to the second pass below.
        if (f.x1 != 0 || f.y1 != 0 || f.x2 != 0 || f.y2 != 0)
            lines.push_back(f);
    }
    if (lines.empty()) {
        // The older form: size, type, size type and position of each fold.
        QVariantList old;
        for (int i = 0; i < count; ++i) {
            CDDArchive e(&array, i);
            double size = 0, position = 0;
            int type = 0, sizeType = 0;
            e.GetData("key_PredefFoldSize", &size);
            e.GetData("key_PredefFoldType", &type);
            e.GetData("key_PredefFoldSizeType", &sizeType);
            e.GetData("key_PredefFoldPosition", &position);
            // An entry with nothing but zeros describes no fold and is not passed to the
            // converter.
            if (size != 0 || type != 0 || sizeType != 0 || position != 0) {
                QVariantMap entry;
                entry.insert(QStringLiteral("Size"), size);
                entry.insert(QStringLiteral("Type"), type);
                entry.insert(QStringLiteral("Size Type"), sizeType);
                entry.insert(QStringLiteral("Position"), position);
                old.append(entry);
            }
        }
        if (!old.isEmpty()) {
            if (FTOldFoldLinesCalculator calculate = oldFoldLinesCalculator()) {
                // The converter works from the size of page 0, the indents, the skew and the
                // document type, so all of these must be in place by now.
                lines = calculate(0, 0, getDocumentSizeX(0, false), getDocumentSizeY(0, false), GetLeftIndent(),
                                  GetLeftHeightIndent(), GetRightIndent(), GetRightHeightIndent(), GetSkewHeight(),
                                  GetSkewLength(), mDocumentType, old);
            } else {
                // The list stays empty here, so Serialize may still add a middle fold if the
                // layout record asked for one.
                mReadReport.messages.append(QStringLiteral("Fold lines of an older form could not be converted"));
            }
        }
    }
    mFoldLines = lines;
}

// When reading, the order matters: type and label size first, then the layout record, master pages
// before the pages that refer to them, and fold lines last because they need a page and its size.
// The result is true in both directions, even when components were left out; callers learn of
// those through readReport().
bool CFTCoreDoc::Serialize(const CDDArchive &archive)
{
    if (archive.storing) {
        archive.SetDocumentType(documentType(mDocumentType));
        archive.SetData(key_CardWidth, mLabelSizeX);
        archive.SetData(key_CardHeight, mLabelSizeY);
        archive.SetData(key_PaperColor, mPaperColor);
        archive.SetData(key_Units, mUnits);

        CDDArchive record(&archive, -1);
        writeLayoutRecord(record);
        archive.SetData(key_PredefinedLayout, record);
        if (mbCustomLayout) {
            // A custom layout stays custom; readers that do not know the key take the same
            // record from "Predefined Layout".
            CDDArchive custom(&archive, -1);
            writeLayoutRecord(custom);
            archive.SetData(key_CustomLayout, custom);
        }

        // The outer record is written even without fold lines; only the inner array is then
        // absent, and readFoldLines returns at that point.
        CDDArchive folds(&archive, -1);
        if (!mFoldLines.empty()) {
            folds.BeginArrayData();
            for (const _foldLine &f : mFoldLines) {
                CDDArchive e(&folds, -1);
                e.SetData(key_PredefFoldX1, f.x1);
                e.SetData(key_PredefFoldY1, f.y1);
                e.SetData(key_PredefFoldX2, f.x2);
                e.SetData(key_PredefFoldY2, f.y2);
                folds.SetData(nullptr, e);
            }
            folds.EndArrayData(key_FoldLineLeft);
        }
        archive.SetData(key_FoldLinesArray, folds);

        archive.SetData(key_DefaultSettings, CDDArchive(&archive, mDefBox.get(), static_cast<FTComponentList *>(nullptr)));
        archive.SetData(key_DefaultSettingsText,
                        CDDArchive(&archive, mDefText.get(), static_cast<FTComponentList *>(nullptr)));

        archive.BeginArrayData();
        for (const auto &m : mMasterPages) {
            CDDArchive child(&archive, -1);
            writeSide(child, m.get(), true, -1);
            archive.SetData(nullptr, child);
        }
        archive.EndArrayData(key_DocumentMasterPages);

        archive.BeginArrayData();
        for (size_t i = 0; i < mPages.size(); ++i) {
            CDDArchive child(&archive, -1);
            writeSide(child, mPages[i].get(), false, int(i));
            archive.SetData(nullptr, child);
        }
        archive.EndArrayData(key_DocumentContents);
        return true;
    }

    // The report is reset first and then made the current one until this function returns, so that
    // components dropped while the sides are read are counted in it.
    mReadReport = FTReadReport();
    FTReadReportScope scope(&mReadReport);

    // Starts from the present type, which is kept if the archive holds none.
    documentType storedType = documentType(mDocumentType);
    if (archive.GetDocumentType(&storedType))
        mDocumentType = storedType;
    archive.GetData(key_CardWidth, &mLabelSizeX);
    archive.GetData(key_CardHeight, &mLabelSizeY);
    archive.GetData(key_PaperColor, &mPaperColor);
    archive.GetData(key_Units, &mUnits);

    // Layout record.
    CDDArchive predefined(&archive, -1), custom(&archive, -1);
    mbLayout = archive.GetData(key_PredefinedLayout, predefined);
    mbCustomLayout = archive.GetData(key_CustomLayout, custom);
    // The custom record wins when both are present, as they are in every element written with a
    // custom layout.
    const CDDArchive *record = mbCustomLayout ? &custom : mbLayout ? &predefined : nullptr;
    if (!record && archive.bundleVersion <= kLastOldLayoutVersion) {
        // Older files kept the record's keys at the element's own level.
        mbLayout = true;
        record = &archive;
    }
    // Only remembered here: whether a default fold is needed is known after readFoldLines has run.
    bool foldLineRequested = false;
    if (!record) {
        mLayout.ID = CDDString(FTLocalizedString("No Name", "cc"));
        mLayout.description = CDDString(FTLocalizedString("Created by older version", "cc"));
        mLayout.manufacturer = CDDString(FTLocalizedString("Custom Layout", "cc"));
        mbLayout = false;
        mLayout.autoLayout = true;
    } else {
        readLayoutRecord(*record);
        record->GetData("FoldLine", &foldLineRequested);
    }

    CDDArchive defaults(&archive, -1);
    if (archive.GetData(key_DefaultSettings, defaults))
        mDefBox->Serialize(defaults, nullptr);
    CDDArchive defaultsText(&archive, -1);
    if (archive.GetData(key_DefaultSettingsText, defaultsText))
        mDefText->Serialize(defaultsText, nullptr);

    // Master pages.
    CDDArchive masters(&archive, -1);
    masters.SetArchivePath(archive.GetArchivePath());
    if (archive.GetData(key_DocumentMasterPages, masters)) {
        // The old master pages are destroyed at the end of this block, so the pages must let go of
        // their pointers first.
        for (auto &p : mPages)
            p->master = nullptr;
        std::vector<std::unique_ptr<ftSide>> old;
        // Swapping empties mMasterPages, so the indices of the new master pages start at 0.
        // clean() hands the old components and guidelines to the kept lists, where undo can still
        // find them, before the sides themselves go.
        old.swap(mMasterPages);
        for (auto &m : old)
            m->clean(this);
        for (int i = 0; i < masters.countObjectsInArray(); ++i) {
            mMasterPages.push_back(std::make_unique<ftSide>(nullptr));
            readSide(CDDArchive(&masters, i), mMasterPages.back().get(), i, true);
        }
    }

    // Pages: "Document Contents", or the "Front Side" and "Back Side" of older documents.
    CDDArchive contents(&archive, -1);
    contents.SetArchivePath(archive.GetArchivePath());
    const bool hasContents = archive.GetData(key_DocumentContents, contents);
    std::vector<std::unique_ptr<ftSide>> old;
    // The old pages are replaced whichever form the document has, with their content moved to the
    // kept lists as for master pages.
    old.swap(mPages);
    for (auto &p : old)
        p->clean(this);
    if (hasContents) {
        for (int i = 0; i < contents.countObjectsInArray(); ++i) {
            mPages.push_back(std::make_unique<ftSide>(nullptr));
            readSide(CDDArchive(&contents, i), mPages.back().get(), i, false);
        }
    } else {
        CDDArchive front(&archive, -1), back(&archive, -1);
        front.SetArchivePath(archive.GetArchivePath());
        back.SetArchivePath(archive.GetArchivePath());
        const bool hasFront = archive.GetData(key_FrontSide, front);
        const bool hasBack = archive.GetData(key_BackSide, back);
        // A back side is read also when the front side is missing: the front page is then
        // empty, so nothing of the back side is lost.
        if (hasFront || hasBack) {
            mPages.push_back(std::make_unique<ftSide>(nullptr));
            if (hasFront)
                readSide(front, mPages.back().get(), 0, false);
        }
        // Index 1 is right even without a front side, because the block above has then added an
        // empty page 0.
        if (hasBack) {
            mPages.push_back(std::make_unique<ftSide>(nullptr));
            readSide(back, mPages.back().get(), 1, false);
        }
    }

    // An element always has a page to show and edit.
    if (mPages.empty())
        mPages.push_back(std::make_unique<ftSide>(nullptr));

    readFoldLines(archive);
    // The record asked for a fold but no line was found, so one is placed across the middle of the
    // longer side. A 252 by 144 label gets a line from (126, 0) to (126, 144); a square 200 by 200
    // label takes the other branch, from (0, 100) to (200, 100).
    if (mFoldLines.empty() && foldLineRequested) {
        if (mLabelSizeX > mLabelSizeY)
            mFoldLines.push_back(_foldLine{mLabelSizeX / 2, 0, mLabelSizeX / 2, mLabelSizeY});
        else
            mFoldLines.push_back(_foldLine{0, mLabelSizeY / 2, mLabelSizeX, mLabelSizeY / 2});
    }
    // At most one warning is logged: the count of dropped components comes before the other
    // messages, which stay available in the report.
    if (mReadReport.droppedComponents > 0)
        qWarning().noquote() << QStringLiteral("%1 object(s) of a design element could not be read")
                                    .arg(mReadReport.droppedComponents);
    else if (!mReadReport.isClean())
        qWarning().noquote() << "A design element was read with changes:" << mReadReport.messages.join(QStringLiteral("; "));
    // Boxes read before the element held them were laid out without its obstacles.
    invalidateTextWrapping();
    return true;
}
