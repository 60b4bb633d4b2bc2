#pragma once

#include <QString>
#include <QStringList>

// The starter collages and backgrounds Lumora ships, of the project's own design, built through
// the model and written as document packages: collages are picture frames laid out by the
// collage layouts (replaceable pictures, and circles and sectors that take a dropped picture as
// their fill) on a jewel-case cover or a disc label; backgrounds are page-covering gradients,
// patterns and artwork. `lumora-make-designs` runs it into resources/collages and
// resources/backgrounds.
namespace CCDDesignMaker {

// Writes every collage package into `folder` (made when missing). The formats catalogs must be
// installed. False with a message when a package cannot be written.
bool writeCollages(const QString &folder, QString *error);
bool writeBackgrounds(const QString &folder, QString *error);

// The package names (without extension) written, in order.
QStringList collageNames();
QStringList backgroundNames();

} // namespace CCDDesignMaker
