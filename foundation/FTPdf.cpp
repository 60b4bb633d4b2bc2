#include "foundation/FTPdf.h"

#include "foundation/pdf/FTPdfModuleApi.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcPdf, "lumora.pdf", QtWarningMsg)

namespace {

// Where the module lies: beside an installed program (the same way from its bin folder as the
// installation put it); for a program that runs inside the build tree it was built in, there.
// The build tree is never searched from anywhere else: an installed program must not load
// whatever lies at a path that only existed on the machine that built it.
QStringList moduleCandidates()
{
    QStringList candidates;
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        return candidates;
    candidates << QDir::cleanPath(QFileInfo(program).absolutePath() + QLatin1Char('/')
                                  + QStringLiteral(LUMORA_PDF_MODULE_INSTALLED));
    const QString buildTree = QFileInfo(QStringLiteral(LUMORA_BUILD_TREE)).canonicalFilePath();
    if (!buildTree.isEmpty() && program.startsWith(buildTree + QLatin1Char('/')))
        candidates << QStringLiteral(LUMORA_PDF_MODULE_BUILT);
    return candidates;
}

const FTPdfModuleApi *module()
{
    static const FTPdfModuleApi *api = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept loaded for the life of the process: pages it made may live until the end (the
        // library object does not unload it when it goes).
        static QLibrary library;
        for (const QString &path : moduleCandidates()) {
            if (!QFileInfo::exists(path))
                continue;
            library.setFileName(path);
            using Entry = const FTPdfModuleApi *(*)();
            const auto entry = reinterpret_cast<Entry>(library.resolve("lumoraPdfModule"));
            const FTPdfModuleApi *found = entry ? entry() : nullptr;
            if (found && found->version == kFTPdfModuleVersion) {
                api = found;
                return;
            }
            qCWarning(lcPdf) << "The PDF module" << path << "cannot be used:" << library.errorString();
            library.unload();
        }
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
