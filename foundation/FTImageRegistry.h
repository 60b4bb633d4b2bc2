#pragma once

#include <QImage>
#include <QString>

// The process-wide table of named images: equal pictures share one image and are found
// again by name ("FULLSIZE_<clip-art name>", the picture names of documents). Thread-safe.
// A QImage view of CDDImageRegistry, which pictures use with their vector and file data.

// The image registered under `name`; a null image when there is none.
QImage FTImageNamed(const QString &name);

// Registers `image` under `name`, replacing what was there; a null image removes the name.
void FTSetImageNamed(const QString &name, const QImage &image);
