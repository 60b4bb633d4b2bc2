#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

namespace lumora::test {

QString artifactDir()
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("artifacts"));
    QDir().mkpath(dir);
    return dir;
}

QString saveArtifact(const QImage &image, const QString &fileName)
{
    const QString path = QDir(artifactDir()).filePath(fileName);
    image.save(path);
    return path;
}

void drainEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace lumora::test
