#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The previews shipped with the program's collages and backgrounds: made when the program is
// built (`lumora-make-design-previews`, the same drawing as the document preview cache), kept in
// "DesignPreviews/<folder name>" beside the folder of the documents, one PNG per design element
// named as the cache names it. Each carries the digest of the document it was made from as its
// "Source" text, so a preview is used only for the document as it is now; the design browsers
// take it before their cache, and a user's cache has nothing to fill for the shipped material.
namespace CADesignPreviews {

// Where the shipped previews of the documents in `folder` lie.
QString folderFor(const QString &folder);
// The digest of a saved document as drawn with or without the outline: a package's files by
// name and content, or the plain file's content. Empty when nothing can be read.
QByteArray digest(const QString &path, bool drawFrame);
// The shipped preview of element `index` of the document at `path` from `previewFolder`, when
// one was made from the document as it is now; a null image otherwise. Safe on any thread.
QImage shippedPreview(const QString &previewFolder, const QString &path, int index, bool drawFrame);
// Renders every design element of the document at `path` into `previewFolder` (main thread: it
// reads the document model). False with `error` set when the document does not read or a
// preview cannot be written.
bool writePreviews(const QString &path, const QString &previewFolder, bool drawFrame, QString *error);

} // namespace CADesignPreviews
