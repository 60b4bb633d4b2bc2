#pragma once

#include "model/CFTComponent.h"

#include <QRectF>
#include <QString>

class CCMainWindowController;
class QObject;
class QWidget;

// What the document window does with the design browsers' material: placing a collage or a
// background project on the current page (fitted to it, one undo step), a picture file as a
// page-covering background, the library entries the add buttons write ("gen###" pictures in
// the picture collection, "background###.voskdoc" projects), and taking over the assistant's
// import dialog.
namespace CCDesignLibrary {

// Resizes the components as members of a group whose frame changes from `components` to its
// size fitted inside `target` (ToRect) or covering it (OutRect), centred on it. Nothing is
// inserted, drawn or registered for undo.
void setSizeAccordingToRect(const QRectF &target, const FTComponentList &list, const QRectF &components);
void setSizeAccordingOutRect(const QRectF &target, const FTComponentList &list, const QRectF &components);

// Places the collage at `path` on the current page, fitted inside it; `fromDrop` keeps the
// selection, otherwise the selected components make way. The collage tip comes first while it
// is to be shown. One undo step "Insert Collage". False (with a message shown) when the
// package does not read; nothing changes then.
bool replaceCollage(CCMainWindowController *controller, const QString &path, bool fromDrop);
// The background project's current element covers the page, behind everything, all selected.
// One undo step "Set Background".
bool replaceBackground(CCMainWindowController *controller, const QString &path, bool fromDrop);

// A click on a collage or background in the design browsers: it takes the place of the
// selected components (which go in the same undo step); with nothing selected it is placed.
bool replaceCollageByAction(CCMainWindowController *controller, const QString &path);
bool replaceBackgroundByAction(CCMainWindowController *controller, const QString &path);
// A click on a picture of the picture collection: the picture at `path` replaces the selected
// pictures and fills the selected filled shapes ("Replace"), or, when nothing selected takes
// it, is inserted at the page centre ("Insert"), one undo step. False, with nothing changed,
// when the file no longer gives a picture.
bool replaceImageByAction(CCMainWindowController *controller, const QString &path);

// The next entry name "<prefix>NNN" for `folder`: after the highest numbered entry of the
// case-insensitively sorted listing that begins with `prefix`; "001" when none does.
QString nextLibraryName(const QString &folder, const QString &prefix);

// The first selected picture saved as the next "gen###" file of `folder` (PDF when the
// picture is a PDF, else TIFF); the name is taken under the folder's lock, so two windows never
// get the same one, and the file is written whole or not at all. Empty with `error` set when
// nothing was written; an empty error means there was no picture to save.
QString addSelectionToLibrary(CCMainWindowController *controller, const QString &folder, QString *error);
// The whole project saved as the next "background###.voskdoc" package of `folder`.
QString addSelectionToBackgroundLibrary(CCMainWindowController *controller, const QString &folder, QString *error);
// The add buttons' commands: write the entry into the user's folder, post the browser's reload
// notification, or show why nothing was written.
void generatorsBrowserViewGenerateAddButton(CCMainWindowController *controller);
void backgroundsBrowserViewGenerateAddButton(CCMainWindowController *controller);

// Whether the add buttons may act: the picture collection when the first selected object is a
// picture, the backgrounds when the current page holds any object.
bool canAddToLibrary(CCMainWindowController *controller);
bool canAddToBackgrounds(CCMainWindowController *controller);

// The canvas's drops of collages and backgrounds and the Window > Gallery commands. Called once by the catalog panel's install.
void install();

} // namespace CCDesignLibrary
