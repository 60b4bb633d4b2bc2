/*
 * Fills the placeholders of a document with imported records and pictures, writing straight to the
 * model. Text goes through the shared walk of CCFillTextualDataHolders, with a callback that
 * stores each result. Pictures take two stages: loadPictures turns the entries into images without
 * touching a document, and rearrangeImageDataHolders deals those to the replaceable pictures on
 * page 0 of each design element. countVisitedComponents makes the same walk, so its total is the
 * number of progress steps a full deal takes.
 */
#include "shell/CCDDataHolders.h"

#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "mainwindow/CCDataHolderCommands.h"
#include "mainwindow/CCImportLinks.h"
#include "model/CFTADocument.h"
#include "model/CFTCircleText.h"
#include "model/CFTComponent.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace {

// Page 0 of an element, foreground then background, groups opened up.
QList<FTComponentList> visitedLists(CFTCoreDoc *element)
{
    QList<FTComponentList> lists;
    for (bool back : {false, true})
        lists << GetRespondingComponentsFromComponents(element->GetComponents(0, back, false), kSituationContent);
    return lists;
}

// The picture a holder takes: the picture itself, or a shape's replaceable fill picture.
CFTPicture *pictureTarget(CFTComponent *component, bool *crop)
{
    // A picture component is filled with the crop flag set, a shape's fill with it cleared. A null
    // result means the component takes no picture, and the dealing then uses none up.
    if (auto *picture = dynamic_cast<CFTPicture *>(component)) {
        *crop = true;
        return picture->isReplaceable() ? picture : nullptr;
    }
    if (!component->hasImage())
        return nullptr;
    auto *fill = dynamic_cast<CFTPicture *>(component->GetFTFillingPicture());
    *crop = false;
    return fill && fill->isReplaceable() ? fill : nullptr;
}

// The data reference of a picture taken from a file: a copy in the run's temporary folder.
QString copiedReference(const QString &path)
{
    const QString folder = CCEnvironment::tempPath();
    // Without a path, a temporary folder or a successful copy the reference is empty; the holder
    // still gets its picture.
    if (path.isEmpty() || folder.isEmpty())
        return QString();
    const QString copy = CCEnvironment::nextTempFileGUID(QFileInfo(path).fileName(), folder);
    return QFile::copy(path, copy) ? copy : QString();
}

} // namespace

namespace CCDDataHolders {

void rearrangeImportedTextualDataHolders(CADocument *document, const QVariantList &records)
{
    // The window's walk and formatting; the new project's model is changed directly.
    CCFillTextualDataHolders(document, records,
                             [](CFTComponent *component, const QTextDocument &text, const QString &format,
                                const QString &delimiter) {
                                 // The list type is read before the text is replaced and put back
                                 // afterwards, so that the import leaves it as it was.
                                 const listType type = component->GetListType();
                                 if (auto *box = dynamic_cast<CFTTextExt *>(component)) {
                                     if (delimiter != QLatin1String("\n"))
                                         box->setNeedAutoAdjustTabstops(false);
                                     box->SetAttributedString(text);
                                     box->SetFormatString(CDDString(format));
                                     box->SetDelimeterString(CDDString(delimiter));
                                 } else if (auto *circle = dynamic_cast<CFTCircleText *>(component)) {
                                     CCSetCircleTextHolderText(circle, text, format, delimiter);
                                 }
                                 component->SetListType(type);
                             });
}

QList<LoadedPicture> loadPictures(const QList<QVariantMap> &entries)
{
    QList<LoadedPicture> loaded;
    for (const QVariantMap &entry : entries) {
        LoadedPicture picture;
        picture.path = entry.value(QStringLiteral("Image Path")).toString();
        if (!picture.path.isEmpty())
            picture.image = CDDImage::fromFile(picture.path);
        // The in-memory picture steps in when the file gave none, and the path is cleared so that
        // no file reference is made for it. An entry with neither stays in the list with a null
        // image, keeping one result per entry.
        if (!picture.image) {
            picture.path.clear();
            const QImage image = entry.value(QStringLiteral("image")).value<QImage>();
            if (!image.isNull())
                picture.image = CDDImage::fromImage(image);
        }
        loaded << picture;
    }
    return loaded;
}

int countVisitedComponents(CADocument *document)
{
    int count = 0;
    for (unsigned e = 0; document && e < document->designElementsCount(); ++e)
        for (const FTComponentList &list : visitedLists(document->designByIndex(e)))
            count += int(list.size());
    return count;
}

int rearrangeImageDataHolders(CADocument *document, const QList<LoadedPicture> &pictures,
                              const std::function<bool()> &step)
{
    const int n = int(pictures.size());
    if (!document || n == 0)
        return 0;
    int filled = 0;
    for (unsigned e = 0; e < document->designElementsCount(); ++e) {
        // Dealing starts again at the first picture for each design element and wraps round: with
        // pictures A, none, C and three holders, an element gets A, C, A.
        int k = 0;
        for (const FTComponentList &list : visitedLists(document->designByIndex(e)))
            for (CFTComponent *component : list) {
                // Asked before each component, holder or not, to match countVisitedComponents.
                // False stops at once and leaves the holders already filled as they are.
                if (step && !step())
                    return filled;
                bool crop = false;
                CFTPicture *target = pictureTarget(component, &crop);
                if (!target)
                    continue;
                // An entry that gave no picture is passed over, not dealt.
                int tries = 0;
                // The count of tries ends the search after one full round when no entry has a
                // picture.
                while (tries < n && !pictures[k].image) {
                    k = (k + 1) % n;
                    ++tries;
                }
                if (!pictures[k].image)
                    continue;
                target->setDataWithoutChangingBounds(pictures[k].image, crop);
                target->setDataRef(CDDString(copiedReference(pictures[k].path)));
                ++filled;
                k = (k + 1) % n;
            }
    }
    return filled;
}

} // namespace CCDDataHolders
