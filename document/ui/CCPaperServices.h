#pragma once

// Start-up of the paper services: the formats catalogs for the documents, with the shared
// paper chooser following the document that was read, and the printer probe of the automatic
// paper choice. The application shell calls it once, before the first document opens.
void CCInstallPaperServices();
