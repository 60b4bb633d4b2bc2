// Writes the shipped templates: lumora-make-templates <folder> (normally resources/templates).
// With --basic-shapes, writes the smart-shape pictures instead (normally resources/BasicShapes):
// each kind drawn by the model itself, so the Insert menu shows what the shape will look like.

#include "document/CCFormatsCatalogs.h"
#include "foundation/CDDDrawer.h"
#include "model/CFTBoxField.h"
#include "model/CFTFilledBasicShape.h"
#include "model/FTComponentClasses.h"
#include "shell/CCDTemplateMaker.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Draws one PNG per smart shape through the model's own drawing code, or hands over to the
// template maker, depending on the command line. Both jobs need the component classes registered
// first. Errors go to stderr, and the exit status tells a failed write from wrong usage.
bool writeBasicShapes(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return false;
    }
    // A 4-pixel margin on each side leaves a 56-pixel shape, from 4 to 60, so the stroke has room
    // inside the picture.
    const int side = 64;
    for (const QString &name : CFTBoxField::smartShapeNames()) {
        CFTFilledBasicShape shape(4, 4, side - 8, side - 8, nullptr);
        shape.setType(CFTBoxField::componentTypeByFileName(name));
        shape.SetOrigin(4, 4);
        shape.SetSize(side - 8, side - 8);
        const CDDColor fill{QColor(96, 140, 210)}, stroke{QColor(40, 60, 110)};
        shape.SetFilled(true);
        shape.SetFillColor(&fill);
        shape.SetStroked(true);
        shape.SetStrokeColor(&stroke);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the image is saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            CDDDrawer drawer(&painter, 1.0);
            shape.Draw(&drawer, false, false, true);
        }
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        // The first failure stops the run; pictures written before it stay in the folder.
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

} // namespace

// Returns 0 when everything was written, 1 when writing failed and 2 for a wrong number of
// arguments.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    FTRegisterComponentClasses();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--basic-shapes"))
        return writeBasicShapes(arguments[2]) ? 0 : 1;
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: lumora-make-templates <folder>\n"
                             "       lumora-make-templates --basic-shapes <folder>\n");
        return 2;
    }
    // Needed only for the templates, so the shape pictures are made without the catalogs.
    CCInstallFormatsCatalogs();
    QString error;
    if (!CCDTemplateMaker::writeTemplates(arguments[1], &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
