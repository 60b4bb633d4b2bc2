// Lumorapeek: thumbnails and previews of saved Lumora documents for the desktop.

#include "QuickLookGenerator/CCDPreviewRequest.h"
#include "QuickLookGenerator/CCDProcessLimits.h"
#include "barcode/CFTBarCode.h"
#include "foundation/FTBundle.h"
#include "model/FTComponentClasses.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    using namespace std::chrono_literals;
    CCDProcessLimits::install(4s, std::uint64_t(1) << 30, 256);
    // Never a display: a thumbnailer runs wherever the file manager starts it.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    int status;
    {
        QGuiApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Lumora"));
        QCoreApplication::setApplicationName(FTBundleInfo(QStringLiteral("CFBundleName")).toString());
        FTRegisterComponentClasses();
        FTRegisterBarcodeComponent();
        status = CCDPreviewRequest::run(app.arguments().mid(1));
    }
    CCDProcessLimits::release();
    return status;
}
