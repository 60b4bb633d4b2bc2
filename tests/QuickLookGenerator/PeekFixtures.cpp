/*
 * Builds small design packages for the tests and runs the built program as a separate process.
 * writeProject passes a fresh element to each setup in turn, serializes the resulting project into
 * an archive and writes that archive out as a package; makeDisc, makeRectangle and filledBox are
 * what a setup calls to shape its element. runPeek gathers exit code, time and error text into a
 * Run, and near compares the colours of drawn pixels.
 */
#include "PeekFixtures.h"

#include "barcode/CFTBarCode.h"
#include "foundation/CDDArchive.h"
#include "foundation/FTDocumentPackage.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTFilledBasicShape.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <cstdlib>

namespace peek {

void makeDisc(CFTADocument &element, const QColor &paper)
{
    element.setDocumentType(3);
    element.SetLabelSizeX(340.16);
    element.SetLabelSizeY(340.16);
    element.layout().outerDiameter = 340.16;
    element.layout().innerDiameter = 42.52;
    element.setPaperColor(CDDColor(paper));
}

void makeRectangle(CFTADocument &element, double width, double height, const QColor &paper)
{
    element.setDocumentType(0);
    element.setDocumentSizeX(width, 0, false);
    element.setDocumentSizeY(height, 0, false);
    // A plain rectangle needs both diameters at zero; a test that wants a hole stored sets it
    // after this call.
    element.layout().outerDiameter = 0;
    element.layout().innerDiameter = 0;
    element.setPaperColor(CDDColor(paper));
}

CFTComponent *filledBox(double x, double y, double w, double h, const QColor &colour)
{
    auto *box = new CFTFilledBasicShape(x, y, w, h, nullptr);
    box->SetFilled(true);
    const CDDColor fill(colour);
    box->SetFillColor(&fill);
    box->SetStroked(false);
    return box;
}

bool writeProject(const QString &packagePath, const std::vector<ElementSetup> &elements)
{
    CFTDocumentController project;
    for (const ElementSetup &setup : elements) {
        auto *element = new CFTADocument;
        setup(*element);
        project.AddDocument(element);
    }
    CDDArchive archive(true, kPackageDocument);
    if (!project.Serialize(archive)) {
        ADD_FAILURE() << "the project does not serialize";
        return false;
    }
    QString error;
    if (!FTDocumentPackage::write(packagePath, archive.Dettach(), archive.packageContent(), &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    return true;
}

Run runPeek(const QStringList &arguments, const QStringList &environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program chooses its platform itself
    // Split at the first '=' only, so "A=b=c" sets A to "b=c". The entries follow the removal
    // above, so one of them can still name a platform.
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(LUMORAPEEK_PATH), arguments);
    Run run;
    // False after 20 seconds, or when the program could not be started. A killed run also reports
    // crashed, so check finished first.
    run.finished = process.waitForFinished(20000);
    run.milliseconds = timer.elapsed();
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace peek
