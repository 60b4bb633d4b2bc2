#pragma once

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CFTADocument;
class CFTComponent;

namespace peek {

// How a test design element is set up before it is saved.
using ElementSetup = std::function<void(CFTADocument &)>;

// A 120 mm disc (340.16 points square) with a 15 mm hole in the given paper colour.
void makeDisc(CFTADocument &element, const QColor &paper);
// A plain rectangular label of the given size in points.
void makeRectangle(CFTADocument &element, double width, double height, const QColor &paper);
// A filled rectangle in page points.
CFTComponent *filledBox(double x, double y, double w, double h, const QColor &colour);

// Writes a document package with one element per setup; false (with a test failure) on error.
bool writeProject(const QString &packagePath, const std::vector<ElementSetup> &elements);

struct Run
{
    int exitCode = -1;
    bool crashed = true;
    bool finished = false;
    qint64 milliseconds = 0;
    QString errors;
};
// Runs the built lumorapeek with the arguments (and extra environment entries).
Run runPeek(const QStringList &arguments, const QStringList &environment = {});

// Colours within a tolerance per channel (alpha ignored).
bool near(QColor a, QColor b, int tolerance = 24);

} // namespace peek
