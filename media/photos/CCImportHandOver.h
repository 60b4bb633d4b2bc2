#pragma once

class CCMainWindowController;
class QObject;

// Takes over the new-project assistant's import dialog in a document window: the source panel
// shows the import pane's group of the dialog's kind (music library: "music", video files:
// "video", folder listing: "data") and the pane takes the dialog's records as if its sheet had
// ended with Import. No dialog, or a dialog of another kind, changes nothing (not even the
// tab); false then.
bool setImportSources(CCMainWindowController *controller, QObject *dialog);
