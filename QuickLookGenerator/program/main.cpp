// Lumorapeek: thumbnails and previews of saved Lumora documents for the desktop.

#include "QuickLookGenerator/CCDPreviewRequest.h"
#include "QuickLookGenerator/CCDProcessLimits.h"
#include "barcode/CFTBarCode.h"
#include "formats/FTFormats.h"
#include "foundation/FTBundle.h"
#include "model/FTComponentClasses.h"
#include "platform/FreshMemory.h"
#include "platform/PropertyList.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

// Starts fontconfig with the configuration as FcInit() would read it, fonts and all, but without
// also parsing every template in fontconfig's folder of available configurations (some fifty
// files read for their descriptions, which only configuration tools show: a quarter of the
// start). The matching is the same. Where the configuration cannot be read or names no cache,
// FcInit() does what it does there (its built-in fallback). It runs before anything else in the
// process asks fontconfig (the main thread waits for it first), as the configuration made
// current here replaces any other.
void startFontconfig()
{
    if (FcConfig *config = FcConfigCreate()) {
        bool usable = FcConfigParseAndLoad(config, nullptr, FcFalse) == FcTrue;
        if (usable) {
            FcStrList *caches = FcConfigGetCacheDirs(config);
            usable = caches && FcStrListNext(caches);
            if (caches)
                FcStrListDone(caches);
        }
        // Made current, the configuration is the one FcInit() and Qt's font database find.
        usable = usable && FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
        FcConfigDestroy(config);
        if (usable)
            return;
    }
    FcInit();
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace std::chrono_literals;
    // The main thread's next allocations (the application object, the reading and the drawing:
    // some 500 KB for a thumbnail of 256 pixels) are carved from memory that the font thread
    // faults in while the application object is made: here every page written first costs a
    // fault of several microseconds, a hundred and more of them on the way to the thumbnail.
    const FreshMemory::HeapEnd mainHeap = FreshMemory::reserveHeap(std::size_t(1) << 20);
    CCDProcessLimits::install(CCDProcessLimits::wallClockLimit(4s),
                              CCDProcessLimits::addressSpaceLimit(std::uint64_t(1) << 30), 256);
    // Never a display: a thumbnailer runs wherever the file manager starts it.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    // The font database is filled on a thread of its own while the application starts and the
    // package is read: the first text or barcode measured would otherwise wait for it. Most of
    // the fill is fontconfig's start (its configuration's files parsed, its caches read), which
    // needs no application object and runs while it is made; the faces are registered once it
    // exists. The package's model is made only once fontconfig has started: a text measured
    // before would start it a second time on this thread. The process ends only after the
    // drawing, which waits for the database where it needs a font. Fontconfig's start and the
    // fill allocate about a megabyte on that thread: the first half of it is taken at once first
    // (taking the whole cost more in pages made ahead than the faults it saved). The thread then
    // decodes the package's pictures while the model is made and drawn: a thread of their own
    // started meanwhile cost more than it saved. Before all that it faults in the main thread's
    // heap (above) and loads the property-list library, which the main thread would otherwise
    // load at the start of the reading. Both put off fontconfig's start by a millisecond or so,
    // which the main thread waits for only once the document has been read: measured side by
    // side, runs came out as fast or faster, by less than a run's own spread.
    std::promise<void> applicationMade, fontconfigStarted;
    std::promise<std::function<void()>> picturesToRead;
    std::shared_future<void> fontconfig = fontconfigStarted.get_future().share();
    std::thread([mainHeap, made = applicationMade.get_future(), started = std::move(fontconfigStarted),
                 pictures = picturesToRead.get_future()]() mutable {
        FreshMemory::populate(mainHeap);
        FreshMemory::prepareHeap(std::size_t(1) << 19);
        PropertyList::prepare();
        startFontconfig();
        started.set_value();
        made.wait();
        QFontDatabase::families();
        if (const std::function<void()> reading = pictures.get())
            reading();
    }).detach();
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumora"));
    QCoreApplication::setApplicationName(FTBundleInfo(QStringLiteral("CFBundleName")).toString());
    // Pictures in a thumbnail are small: splitting their conversions over a pool of threads
    // costs more in starting the threads than it saves.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    applicationMade.set_value();
    FTRegisterComponentClasses();
    FTRegisterBarcodeComponent();
    FTRegisterFormats();
    const int status = CCDPreviewRequest::run(
        app.arguments().mid(1), [&fontconfig] { fontconfig.wait(); },
        [&picturesToRead](std::function<void()> reading) { picturesToRead.set_value(std::move(reading)); });
    // The output is complete (or was never begun): the model and Qt need not be taken down.
    CCDProcessLimits::release();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}
