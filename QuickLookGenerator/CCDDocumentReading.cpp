#include "QuickLookGenerator/CCDDocumentReading.h"

#include "foundation/CDDArchive.h"
#include "foundation/FTDocumentPackage.h"
#include "model/CFTDocumentController.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A preview reads no property list larger than this: its tree takes some forty times its size
// in memory, and a real document keeps its pictures in files of their own (5,000 components
// come to about 6 MB).
constexpr qint64 kMaxDocumentThreadBytes = qint64(16) * 1024 * 1024;

} // namespace

std::unique_ptr<CFTDocumentController> CCDReadDocumentPackage(const QString &packagePath, QString *error,
                                                              const std::function<void()> &beforeModel)
{
    const QFileInfo thread(QDir(packagePath).filePath(QLatin1String(kDocumentThreadFileName)));
    if (thread.isFile() && thread.size() > kMaxDocumentThreadBytes) {
        if (error)
            *error = QStringLiteral("The document \"%1\" is too large to be previewed.").arg(packagePath);
        return nullptr;
    }
    QVariantMap root;
    // A preview only looks: copies that an interrupted save left beside a missing package
    // stay where they are, for Lumora to put back when the document is opened.
    if (!FTDocumentPackage::read(packagePath, &root, error, nullptr, FTDocumentPackage::ReadMode::LookOnly))
        return nullptr;
    if (beforeModel)
        beforeModel();
    CDDArchive archive(false, kPackageDocument, QFileInfo(packagePath).absoluteFilePath());
    archive.setShownOnly(true);
    archive.Attach(root);
    auto project = std::make_unique<CFTDocumentController>();
    if (!project->Serialize(archive)) {
        if (error)
            *error = QStringLiteral("The document \"%1\" is damaged.").arg(packagePath);
        return nullptr;
    }
    project->SetCurrentDocumentIndex(0);
    return project;
}
