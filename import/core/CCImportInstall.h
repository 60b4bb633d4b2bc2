#pragma once

// The import's pieces the document window calls: the data-file chooser (the open panel with its
// data-file accessory) and the record formatter of the catalog's import pane. The program's
// start-up calls it once.
namespace CCImportInstall {

void install();

} // namespace CCImportInstall
