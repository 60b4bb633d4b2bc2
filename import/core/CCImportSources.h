#pragma once

// Registers the import dialogs of this library with the import pane: "music mp3" (audio files
// read through their tags), "data folder" (the folder import) and "data file" (the text-file
// import). Sources whose dialogs come later stay
// listed but disabled. Called once by the program's start-up (through the catalog panel's
// install).
void installImportSources();
