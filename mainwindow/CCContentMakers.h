#pragma once

#include "foundation/CDDImage.h"
#include "mainwindow/CCWindowCommands.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class CCMainWindowController;
class CFTComponent;
class CFTPicture;
class QMimeData;

// What comes into a document window from outside: pictures from files, addresses, the clipboard
// and drops, text from the clipboard and drops, and the commands that put a picture into the
// selection (Insert > Image > From File, the picture catalogues, the image generator).
//
// One per window controller (`CCContentMakers::of(controller)`). Points are page points of the
// shown side (origin at the page's top-left corner, y downwards). Each maker answers whether it
// inserted or changed anything; none shows a message. Undo: every insertion goes through the
// window's insertion primitive; the callers name the step ("Paste", "Insert").
//
// Private picture types ("application/x-lumora-named-image": the name of a loaded or clip-art
// picture; "application/x-lumora-dataref": the path of a picture file) are read only when the
// data comes from this program (`fromThisProgram`: a drop whose source is a widget of ours, or
// the clipboard we own); a named picture must be a plain file name (no "/" or ".."). Files
// ("text/uri-list") are local files only, and only regular readable picture files are copied
// into the run's temporary folder.
//
// Key of the window controller: "openImageGenerator" (null while the generator can open, else
// the not-applicable marker; writing opens it). Attached to every new window once
// `attachToWindows` has run (the program's start-up).
class CCContentMakers : public CCWindowCommands
{
    Q_OBJECT
public:
    static void attachToWindows();
    // The makers attached to the controller; null when none are.
    static CCContentMakers *of(CCMainWindowController *controller);
    QStringList keys() const override;
    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;

    static const char *namedImageMimeType() { return "application/x-lumora-named-image"; }
    static const char *dataRefMimeType() { return "application/x-lumora-dataref"; }

    // A picture from a local file (a URL of another scheme answers false), centred on the point.
    bool makeNewImageFromURL(const QUrl &url, const QPointF &point);
    bool makeNewImageFromContentsOfFile(const QString &path, const QPointF &point);

    // Pictures from clipboard or drop data. Without a target: a file list inserts one picture
    // per file, the first centred on the point and each next 10 pt further right and down;
    // otherwise the one picture is inserted at the point. With a target: the picture goes into
    // it (a filled basic shape `basicShape` takes it as its fill; a picture `target` its image).
    // Files without a target are inserted as insertPictureFiles does, the step named `actionKey`
    // when it ends later.
    bool makeNewImageFromPasteboard(const QMimeData *data, const QPointF &point, CFTComponent *target,
                                    CFTComponent *basicShape, bool isBasicShape, bool fromThisProgram,
                                    const char *actionKey = "Insert");
    // Pictures of local files, one per file, the first centred on the point and each next 10 pt
    // further right and down. `listed`: each picture is named by its file's path and
    // modification time (a file list); otherwise by its path. Files that take more than a moment
    // to decode are decoded on the long-work runner behind its progress sheet, and their
    // pictures are inserted when it ends, as one step named `actionKey` (a cancelled sheet
    // inserts none). Answers whether any picture was inserted, or is being decoded to be.
    bool insertPictureFiles(const QStringList &paths, const QPointF &point, bool listed, const char *actionKey);
    // A 100 x 100 pt text box at the point holding the data's text ("text/html", else plain).
    bool makeNewTextFromPasteboard(const QMimeData *data, const QPointF &point);
    // Edit > Paste of anything but the program's own components: a file list, an address, a
    // picture, then text, at the centre of the visible canvas. Names the step "Paste".
    bool pasteOutsideData(const QMimeData *data, bool fromThisProgram);

    // ---- Pictures into the design ------------------------------------------------------------
    // A picture component of the image centred on the point, scaled to half the page area when
    // it is larger than the page; the component is inserted, selected alone, and answered.
    CFTPicture *insertImage(const CDDImageRef &image, const QPointF &point);
    // Insert > Image > From File: an open panel, then the picture at the page centre ("Insert").
    void insertImageFromFile();
    // With `replace`: the selected pictures are replaced by copies showing the image (area and
    // centre kept) and selected filled shapes take it as their fill ("Replace"); when nothing
    // took it, it is inserted at the page centre ("Insert"). Without: inserted at the point.
    void insertImage(const CDDImageRef &image, const QPointF &point, bool replace);
    // The same for a catalogue picture given by its registered or clip-art name.
    void replaceImageNamed(const QString &name, const CDDImageRef &cellImage = {});
    // Selected pictures keep their frame and take the image; filled shapes take it as fill.
    void replaceImageInPlace(const CDDImageRef &image);
    // Movies (a dropped movie file, a catalogue's "QT_MOVIE_FILE" + path) go to the movie frame
    // capture of the media browsers: `opener` answers whether it took the file as a movie.
    static void setMovieOpener(std::function<bool(const QString &path)> opener);
    static bool openMovie(const QString &path);

    // "Generate Random": only while an image-effects plug-in is installed.
    bool canOpenImageGenerator() const;
    void openImageGenerator();

    // The page centre of the shown side.
    QPointF pageCentre() const;
    // The centre of the visible canvas area, in page points.
    QPointF visibleCentre() const;

private:
    explicit CCContentMakers(CCMainWindowController *controller);
    // Inserts the pictures as insertPictureFiles places them; answers how many.
    int insertPictures(const std::vector<CDDImageRef> &images, const QPointF &point);
    // The same as one undo step named `actionKey`.
    void insertPicturesAsOneStep(const std::vector<CDDImageRef> &images, const QPointF &point, const char *actionKey);
    bool replaceBySelection(const CDDImageRef &image, bool byCopy);
    void replaceInGroup(CFTComponent *component, const CDDImageRef &image);
    void putImageInto(CFTComponent *component, const CDDImageRef &image, bool isBasicShape, bool keepMerging);
    void nameAction(const char *key) const;

    QPointer<CCMainWindowController> m_controller;
};

