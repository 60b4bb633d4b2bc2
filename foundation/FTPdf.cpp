/*
 * Hands PDF work to a separately loaded module through a table of functions. Both entry points
 * fetch the table from module() and answer null or empty when there is no table or no data. A page
 * keeps the table together with the module's handle, so drawing and closing go back to the module
 * that opened it.
 */
#include "foundation/FTPdf.h"

#include "foundation/FTModule.h"
#include "foundation/pdf/FTPdfModuleApi.h"

#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcPdf, "lumora.pdf", QtWarningMsg)

namespace {

const FTPdfModuleApi *module()
{
    static const FTPdfModuleApi *api = nullptr;
    static std::once_flag once;
    // A load that finds nothing leaves api null for good: later calls neither try again nor repeat
    // the warnings.
    std::call_once(once, [] {
        QStringList problems;
        api = FTLoadModuleOf<FTPdfModuleApi>(
            FTModuleCandidates(QStringLiteral(LUMORA_PDF_MODULE_INSTALLED), QStringLiteral(LUMORA_PDF_MODULE_BUILT)),
            "lumoraPdfModule", [](const FTPdfModuleApi *found) { return found->version == kFTPdfModuleVersion; },
            &problems);
        for (const QString &problem : problems)
            qCWarning(lcPdf) << "The PDF module cannot be used:" << problem;
        if (!api)
            qCWarning(lcPdf) << "No PDF module: PDF pictures cannot be read.";
    });
    return api;
}

} // namespace

FTPdfPage::FTPdfPage(const FTPdfModuleApi *api, void *handle, const QSizeF &size)
    : m_api(api), m_handle(handle), m_size(size)
{
}

FTPdfPage::~FTPdfPage()
{
    // open() builds a page only around a handle that is not null, and pages cannot be copied, so
    // each handle is closed once.
    m_api->close(m_handle);
}

std::unique_ptr<FTPdfPage> FTPdfPage::open(const QByteArray &data)
{
    const FTPdfModuleApi *api = module();
    if (!api || data.isEmpty())
        return nullptr;
    QSizeF size;
    void *handle = api->open(data, &size);
    if (!handle)
        return nullptr;
    return std::unique_ptr<FTPdfPage>(new FTPdfPage(api, handle, size));
}

void FTPdfPage::render(QPainter *painter) const
{
    m_api->render(m_handle, painter);
}

QByteArray FTPdfToEps(const QByteArray &pdf, const QSizeF &paperSize)
{
    const FTPdfModuleApi *api = module();
    return api && !pdf.isEmpty() ? api->toEps(pdf, paperSize) : QByteArray();
}
