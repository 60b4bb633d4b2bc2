#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QCursor;
class QObject;
class ICoreImageFilter;

// Services of the application environment that views and menus call: the table of mouse
// cursors by number, the choice of a rotation cursor from an angle, the commands that open
// the product's web pages and a feedback mail, and the loader of the image-effects plug-in.
// Main thread only.
class CCEnvironmentServices
{
public:
    // Cursor types: 0-3 resize, 4 box, 5 separator, 6 I-beam, 7 arrow, 8/9 open/closed hand,
    // 10/11 continue text/circle text, 12 cloud, 13 ban, 14 circle, 15/16 guidelines,
    // 257-264 rotation N, NE, E, SE, S, SW, W, NW, 265 the cursor currently set, 266 crop.
    // Null for every other type. One cursor object per type for the whole run.
    static const QCursor *cursorFromType(int type);
    // The rotation cursor for an angle (radians, y axis down) from the rotation centre.
    static int lookRotateCursorByAngle(double angle);

    static void gotoHomePage();
    static void gotoGlyphora();
    static void gotoUsefulResources();
    static void gotoShimmerlab();
    static void sendFeedBack();
    // The mail address feedback goes to and the mailto URL sendFeedBack opens.
    static QUrl feedbackURL();
    // The address a web or mail item opens for its bundle key ("FTHomePageURL", "FTSupportEmail"
    // and the like): the Preferences' own under the same key, else the bundle's.
    static QString infoAddress(const QString &key);
    // The stored preference `key` (null when absent), read through the calling thread's own
    // settings object: what menu validation and the like read many times over.
    static QVariant preference(const QString &key);
    // Whether that address leads somewhere: not empty and not a placeholder of the reserved
    // example domains (example.org, example.com, example.net, *.example, *.invalid).
    static bool hasRealAddress(const QString &key);
    // How URLs are opened (the user's browser and mail program by default); tests replace it.
    static void setURLOpener(std::function<bool(const QUrl &)> opener);

    // The image-effects plug-in: the user default "CIFPlugInPath", else the built-in one (the
    // program's "lumora/plugins/CoreImageFilter.so" in its library folder, or the build tree's
    // for a program run from it) when it exists; empty otherwise.
    static QString plugInCIFPath();
    // A new instance of the plug-in, or null when there is none or it is no image-effects
    // plug-in: a file that is no Qt plug-in declaring `ICoreImageFilter` is refused before
    // any of its code runs, as is one that every user may write. The instance's QObject is
    // owned by the plug-in loader and lives for the rest of the run.
    static ICoreImageFilter *createCIFPlugInInstance();
    // Whether the file at `path` would be taken as the image-effects plug-in: a regular file
    // not writable by every user whose description names the image-effects interface. Reads
    // the description only (none of the plug-in's code runs); `why` gets the sentence for the
    // user when it would not.
    static bool isUsableCIFPlugIn(const QString &path, QString *why);
    // Why the last createCIFPlugInInstance gave nothing (a sentence for the user); empty
    // after one that succeeded.
    static QString plugInCIFError();
    // The shared instance, kept once it loads; tried again on every call until then.
    static ICoreImageFilter *sharedCIFInstance();
};
