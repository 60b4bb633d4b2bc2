#include "QuickLookGenerator/CCDDocumentReading.h"

#include "foundation/CDDArchive.h"
#include "foundation/FTDocumentPackage.h"
#include "model/CFTDocumentController.h"

#include <QFileInfo>

std::unique_ptr<CFTDocumentController> CCDReadDocumentPackage(const QString &packagePath, QString *error)
{
    QVariantMap root;
    if (!FTDocumentPackage::read(packagePath, &root, error))
        return nullptr;
    CDDArchive archive(false, kPackageDocument, QFileInfo(packagePath).absoluteFilePath());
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
