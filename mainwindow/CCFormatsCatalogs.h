#pragma once

// The design-element formats and the paper database as the documents reach them: installs
// the formats library behind the document services (the window layer is the first that sees
// both). Call once at start-up.
void CCInstallFormatsCatalogs();
