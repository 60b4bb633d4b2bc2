#pragma once

#include "foundation/CDDImage.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class CADocument;

// Filling the data holders of a new project from imported data: every text box and circle
// text with a data format receives all records, each formatted by its format and joined by its
// delimiter; the replaceable pictures (and shapes filled with a replaceable picture) of each
// design element's first page receive the imported pictures in turn, from the first again for
// every design element. The model is changed without undo: the project is new.
namespace CCDDataHolders {

// The text holders from an import dialog's records (record keys such as "Name", a data file's
// field names first): the document window's own walk and formatting (CCFillTextualDataHolders),
// the model changed directly; nothing when the formatter is not installed.
void rearrangeImportedTextualDataHolders(CADocument *document, const QVariantList &records);

// A picture entry of an import: "Image Path" (a file) and/or "image" (a QImage).
// Loading the pictures may run on a worker thread; the result goes to the main thread.
struct LoadedPicture
{
    CDDImageRef image;     // null: the entry gave no picture
    QString path;          // the file it came from, when it came from one
};
QList<LoadedPicture> loadPictures(const QList<QVariantMap> &entries);

// Deals the pictures out to the picture holders (main thread). `step` is told once per
// component visited and answers false to stop (a cancel): what was filled stays filled.
// Answers the number of holders filled.
int rearrangeImageDataHolders(CADocument *document, const QList<LoadedPicture> &pictures,
                              const std::function<bool()> &step = {});
// How many components the picture pass visits (the progress's maximum).
int countVisitedComponents(CADocument *document);

} // namespace CCDDataHolders
