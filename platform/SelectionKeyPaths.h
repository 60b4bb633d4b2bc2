#pragma once

#include <QString>
#include <QVariant>

// Key paths from the application object (KeyValueApplication) to the front document
// window and its selection. A suffix begins with "." and names one key of the selected
// objects' wrappers, as in selCompKey(".hasShadow"); a null suffix gives the base path.

// "delegate.mainWCController.content": the front main window controller itself.
QString mainWCKey();
// "delegate.mainWCController.selection" followed by the suffix (which may be a longer path
// through the window controller, such as ".window.toolbar.visible").
QString mainWCKey(const char *suffix);
QString mainWCKey(const QString &suffix);
// The selected objects of the first array controller: groups replaced by their members.
QString selCompKey(const char *suffix = nullptr);
QString selCompKey(const QString &suffix);
// The selected objects of the second array controller: the selected objects as wholes.
QString selComp2Key(const char *suffix = nullptr);
QString selComp2Key(const QString &suffix);

// Null for each of the three binding markers, the value itself otherwise. Model code reads
// the front window controller as nilInsteadOfMarker(app->valueForKeyPath(mainWCKey())).
QVariant nilInsteadOfMarker(const QVariant &value);
