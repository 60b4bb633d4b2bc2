#pragma once

#include "formats/CCDPaperFormat.h"

#include <QVariantMap>

#include <functional>

class CADocument;
class CFTADocument;

// The paper a design element prints on when the print dialog opens or another element is
// picked in it: from the element's kind and stored paper, the project's preferred paper, the
// remembered medium ("FTMediaType", CCDPrintDefaults::mediaType: media burnt in the drive read as
// paper until the direct-to-disc printers land) and the disc drives of the machine.
namespace CCDDefaultPaper {

// The machine's burning drives; none installed: no drive.
struct DriveProbes
{
    std::function<bool()> lightScribePresent;
    // For a DiscT@2 element the probe may unmount the disc first.
    std::function<bool(int documentType)> labelFlashPresent;
};
void setDriveProbes(DriveProbes probes);

// The paper, or null for plain paper. `settings` receives "Default Paper Size" (the sheet's
// page-size id, "Letter" or "A4" for plain paper), "Is Plain Paper" and "Paper Title" (the paper's
// id or "US Plain" / "A4 Plain"). A paper found is recorded among the recent ones.
// `ignoreMediaType` (the picker): an element that is no disc resets the remembered medium.
CCDPaperFormatPtr defaultPaperFormatForFTDocument(CFTADocument *element, CADocument *document, QVariantMap *settings,
                                                  bool ignoreMediaType);

} // namespace CCDDefaultPaper
