#pragma once

// Registers the import dialogs of discs and videos with the import pane: "music cd" (the audio
// CD in the drive and the online CD database). Called by installImportSources().
void installDiscAndVideoSources();
