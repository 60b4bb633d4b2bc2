// Lumorapeek: thumbnails and previews of saved Lumora documents for the desktop.

#include "QuickLookGenerator/CCDPreviewRequest.h"
#include "QuickLookGenerator/CCDProcessLimits.h"
#include "barcode/CFTBarCode.h"
#include "formats/FTFormats.h"
#include "foundation/FTBundle.h"
#include "model/FTComponentClasses.h"
#include "platform/FreshMemory.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QThreadPool>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    using namespace std::chrono_literals;
    CCDProcessLimits::install(CCDProcessLimits::wallClockLimit(4s),
                              CCDProcessLimits::addressSpaceLimit(std::uint64_t(1) << 30), 256);
    // Never a display: a thumbnailer runs wherever the file manager starts it.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumora"));
    QCoreApplication::setApplicationName(FTBundleInfo(QStringLiteral("CFBundleName")).toString());
    // Pictures in a thumbnail are small: splitting their conversions over a pool of threads
    // costs more in starting the threads than it saves.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The font database (fontconfig's list read, every face registered) is filled on that
    // thread while the package is read: the first text or barcode measured would otherwise wait
    // for it. Its functions are thread-safe, and the process ends only after the drawing, which
    // waits for it where it needs a font. The fill allocates some 600 KB on that thread: its heap
    // is taken at once first.
    QThreadPool::globalInstance()->start([] {
        FreshMemory::prepareHeap(std::size_t(1) << 20);
        QFontDatabase::families();
    });
    FTRegisterComponentClasses();
    FTRegisterBarcodeComponent();
    FTRegisterFormats();
    const int status = CCDPreviewRequest::run(app.arguments().mid(1));
    // The output is complete (or was never begun): the model and Qt need not be taken down.
    CCDProcessLimits::release();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}
