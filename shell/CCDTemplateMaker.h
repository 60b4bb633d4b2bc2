#pragma once

#include <QString>
#include <QStringList>

class CFTADocument;

// The templates Lumora ships: each a real design built through the model (a disc label with
// title and track list, a jewel-case cover, a tray insert, a booklet; DVD covers for video) and
// written as a document package, with the "Templates" index and the "TemplateCategories" tree
// beside them. `lumora-make-templates` runs it into resources/templates/.
namespace CCDTemplateMaker {

// Writes every template package, "Templates.txt" and "TemplateCategories.xml" into `folder`
// (made when missing). The formats catalogs must be installed. False with a message when a
// package cannot be written.
bool writeTemplates(const QString &folder, QString *error);

// A new design element of a kind ("CDDisc", "CDCover" ...) with its shape and the first paper
// format made for it.
CFTADocument *newDesignElement(const char *kindId);

// The file names (without extension) of the templates written, in index order.
QStringList templateNames();

} // namespace CCDTemplateMaker
