#pragma once

// Installs the catalog panel: the import sources of the import pane, the panel in the source
// panel of every new document window, and the Window menu's Import items (each offered while a
// source of its group can be imported). Called once by the program's start-up.
void installCatalogPanel();
// Offers the Window menu's Import items of the groups that now have a source (a piece that
// registers an import dialog later calls it).
void updateImportCommands();
// At the program's end, before the application goes: waits for the picture loaders of the
// catalogs and for a Photos library load still running.
void endCatalogPanel();
