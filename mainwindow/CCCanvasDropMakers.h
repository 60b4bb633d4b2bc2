#pragma once

#include <QPointF>
#include <QString>
#include <QUrl>

class CCMainWindowController;
class CFTComponent;
class QMimeData;

// What dropped content becomes: pictures from files, addresses and picture data, and text
// boxes from text. The canvas decides which runs, where and for which target; these make and
// insert the components (each insertion undoable). Points are page points.
namespace CCDropMakers {
// A picture of a local file, centred on `centre`; false when it does not read.
bool imageFromFile(CCMainWindowController *controller, const QString &path, const QPointF &centre);
// The same for an address; only local files read.
bool imageFromUrl(CCMainWindowController *controller, const QUrl &url, const QPointF &centre);
// The picture data of a drag: into `object` (a picture), into `basicShape` as its fill when
// `isBasicShape`, else a new picture centred on `centre`.
bool imageFromMimeData(CCMainWindowController *controller, const QMimeData *data, const QPointF &centre,
                       CFTComponent *object, CFTComponent *basicShape, bool isBasicShape);
// A 100 x 100 point text box at `topLeft` holding the rich ("text/html") or plain text.
bool textFromMimeData(CCMainWindowController *controller, const QMimeData *data, const QPointF &topLeft);
} // namespace CCDropMakers
