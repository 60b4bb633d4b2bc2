#pragma once

// Registers the import dialogs of discs and videos with the import pane: "music cd" (the audio
// CD in the drive and the online CD database), "video folder" (video files), "music crispel"
// (Disc Project: a Brasero project) and "video iDvd" (an iDVD project). Called by
// installImportSources().
void installDiscAndVideoSources();
