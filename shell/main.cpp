// Lumora's entry point.

#include "formats/FTFormats.h"
#include "foundation/FTBundle.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumora"));
    QCoreApplication::setApplicationName(FTBundleInfo(QStringLiteral("CFBundleName")).toString());
    QCoreApplication::setApplicationVersion(FTBundleInfo(QStringLiteral("CFBundleShortVersionString")).toString());
    FTRegisterFormats();

    QMainWindow window;
    window.setWindowTitle(QCoreApplication::applicationName());
    auto *placeholder = new QLabel(QObject::tr("Lumora"), &window);
    placeholder->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(placeholder);
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
