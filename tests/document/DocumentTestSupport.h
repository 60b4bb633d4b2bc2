/*
 * Shared ground for the document tests: fakes for the window and the formats catalogue, a fixture
 * that installs the catalogue, and helpers that fill elements and read files. DocumentTest sets
 * the catalogue before a test and clears it after; derived fixtures that override SetUp have to
 * call it. Nothing here checks anything itself: the fakes record or answer, and the tests compare.
 */
#pragma once

#include "document/CADocument.h"
#include "document/CComponent.h"
#include "document/CCDocumentLinks.h"
#include "foundation/CDDImage.h"
#include "foundation/CDDPicture.h"
#include "model/CFTADocument.h"
#include "model/CFTBoxField.h"
#include "model/CFTDocumentController.h"
#include "model/CFTGroup.h"
#include "model/CFTPicture.h"
#include "model/FTComponentClasses.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace documenttest {

// Records what the document asks of its window.
class FakeWindowController : public CCWindowController
{
public:
    // Redraws and selection changes are counted or kept apart from "calls", so they do not disturb
    // tests that look at the order or the last entry there.
    void invalidateObject(CFTComponent *component) override { invalidated.push_back(component); }
    void selectionChanged() override { ++selectionChanges; }
    void setNeedsDisplay() override { ++redraws; }
    void setDefaultSide() override { calls << QStringLiteral("setDefaultSide"); }
    void deselectAll() override { calls << QStringLiteral("deselectAll"); }
    void setEditBackgroundMode(bool on) override { calls << QStringLiteral("editBackground %1").arg(on); }
    // Records how many pages are selected, not which; an empty set gives "pages 0".
    void setSelectedPages(const QSet<int> &pages) override { calls << QStringLiteral("pages %1").arg(pages.size()); }
    void updatePagesPreviewPanel() override { calls << QStringLiteral("updatePagesPreviewPanel"); }
    void updateMediaMatrix() override { calls << QStringLiteral("updateMediaMatrix"); }
    void willChangeValueForKey(const QString &key) override { calls << QStringLiteral("will ") + key; }
    void didChangeValueForKey(const QString &key) override { calls << QStringLiteral("did ") + key; }

    std::vector<CFTComponent *> invalidated;
    int selectionChanges = 0, redraws = 0;
    QStringList calls;
};

// A formats database with one disc label and plain names.
class FakeDesignElements : public CCDesignElementCatalog
{
public:
    std::optional<CCDesignElementShape> designElementFormat(int kind, const QString &) const override
    {
        // Kind 3 is the one format known. For other kinds the document gets no shape, so tests set
        // their sizes themselves.
        if (kind != 3)
            return std::nullopt;
        CCDesignElementShape disc;
        disc.designType = 3;
        // Tests that edit outerDiameter expect this 330 back after an undo or a revert.
        disc.width = disc.height = disc.outerDiameter = 330;
        disc.innerDiameterLarge = 118;
        disc.ID = QStringLiteral("CD Label");
        disc.description = QStringLiteral("Disc label");
        return disc;
    }
    QString designElementUserName(int kind, const QString &) const override
    {
        return QStringLiteral("Kind %1").arg(kind);
    }
};

// Every test starts with the component classes registered and the fake formats installed.
class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FTRegisterComponentClasses();
        CCDocumentServices::setDesignElementCatalog(&designElements);
    }
    // The catalogue is a member of the fixture, so the pointer to it is withdrawn before the
    // fixture is destroyed.
    void TearDown() override { CCDocumentServices::setDesignElementCatalog(nullptr); }

    FakeDesignElements designElements;
};

// The new box is handed to the element, and callers use the returned pointer without deleting it.
// By default it goes on the front of page 0.
inline CFTBoxField *addBox(CFTCoreDoc *element, double x, double y, double w, double h, int page = 0,
                           bool back = false, bool master = false)
{
    auto *box = new CFTBoxField(x, y, w, h, nullptr);
    element->AddObject(box, page, back, master);
    return box;
}

inline CFTPicture *addPicture(CFTCoreDoc *element, int pixelsW, int pixelsH, QColor colour)
{
    QImage image(pixelsW, pixelsH, QImage::Format_ARGB32);
    // A QImage made from a size has uninitialised pixels, so it is filled before use.
    image.fill(colour);
    auto *picture = new CFTPicture(CDDPicture(CDDImage::fromImage(image)));
    picture->SetOrigin(20, 20);
    // The size on the page is fixed at 60 x 40 whatever the pixel size, so a test that reads back
    // 8 x 6 has found the image's own size.
    picture->SetSize(60, 40);
    element->AddObject(picture, 0, false, false);
    return picture;
}

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of every file of a folder, by name.
inline std::map<QString, QByteArray> folderBytes(const QString &folder)
{
    // Comparing two of these maps compares names and contents at once. Subfolders are not entered.
    std::map<QString, QByteArray> files;
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        files[name] = fileBytes(dir.filePath(name));
    return files;
}

} // namespace documenttest
