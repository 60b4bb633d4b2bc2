// photoquill: lists the photo library into a property list (see docs/photoquill.md).
#include "photoquill/MLPhotoquill.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("photoquill"));
    return MLPhotoquill::run(app.arguments());
}
