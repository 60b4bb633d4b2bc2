#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

// The walk of a picture folder of the disk that the picture sources pane's custom folder and the
// import pane's photo folder share: its subfolders for their menus and its pictures for their
// grids. Safe on any thread; a walk on a worker stops early when the environment's cancel flag
// is set.
namespace CCPictureFolder {

// Whether a file counts as a picture: eps, ps, hpi and pdf, and every picture type the program
// reads, by its extension in any case.
bool isPicture(const QString &path);

// A folder below the walked one: its full path and its depth (0 for a direct subfolder).
struct Subfolder
{
    QString path;
    int level;
};

// The folders below `folder`, depth first, each folder's by name as a file manager sorts them
// (ignoring case, numbers by their value): links not followed, no packages, at most 32 levels
// deep.
QList<Subfolder> subfolders(const QString &folder);

// The pictures of a folder: its own (listing order) or, `recursively`, every one below it
// (relative paths sorted ignoring case). Each is {"name": the path relative to the folder (a
// link resolved against its own folder gives its absolute target), "hint": the file's name
// without extension}.
QVariantList pictures(const QString &folder, bool recursively);

// The same pictures as a picture grid's items: every "name" made absolute.
QVariantList catalogItems(const QString &folder, const QVariantList &pictures);

} // namespace CCPictureFolder
