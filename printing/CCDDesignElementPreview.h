#pragma once

#include <QImage>
#include <QSize>

class CFTADocument;

// The small picture of a design element in the print dialog's picker: page 0 with its
// paper colour and fold lines, fitted into `size` (elements smaller than a disc keep their
// relative size), transparent around it; multipage booklets are outlined on their case when
// the case picture exists.
QImage createPreviewImageWithftDocument(CFTADocument *element, QSize size);
