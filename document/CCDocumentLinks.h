#pragma once

#include "model/CFTCoreDoc.h"
#include "model/FTModelLinks.h"

#include <QColor>
#include <QFont>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CADocument;
class CCDocument;
class CFTADocument;
class CFTComponent;

// The in-place text editor while it is the window's first responder: the wrappers hand style
// changes to it, and it applies them to its selection with its own undo.
class CCTextEditingTarget
{
public:
    virtual ~CCTextEditingTarget() = default;
    // The font of the selection (the font panel's font).
    virtual QFont selectedFont() const = 0;
    // The selection takes the font (a size chosen through the panel).
    virtual void changeFont(const QFont &font) = 0;
    virtual void changeColor(const QColor &colour) = 0;
    // 0 left, 1 centre, 2 right, 4 justified.
    virtual void alignText(int alignment) = 0;
};

// The document window's controller and its canvas as the document layer sees them. The main
// window implements it; until then, and in tests, a fake stands in. Every operation defaults to
// doing nothing, as a message to a controller that does not answer it.
class CCWindowController : public FTWindowControllerLink
{
public:
    // The canvas: redraw a component's area; the selection's properties changed.
    virtual void invalidateObject(CFTComponent *) {}
    virtual void selectionChanged() {}
    // Marks the whole canvas for redrawing.
    virtual void setNeedsDisplay() {}
    // Back to page 0 outside master-page mode.
    virtual void setDefaultSide() {}
    // The refresh steps after a revert.
    virtual void deselectAll() {}
    virtual void setEditBackgroundMode(bool) {}
    virtual void setSelectedPages(const QSet<int> &) {}
    virtual void updatePagesPreviewPanel() {}
    virtual void updateMediaMatrix() {}
    // Starts printing with the print dialog.
    virtual void printShowingPrintPanel() {}
    // Ends in-place text editing in the window, as leaving the text does (before the document
    // is printed or exported, so the output holds the typed text as it is drawn when not edited).
    virtual void endTextEditing() {}
    // The in-place text editor when it has the keyboard focus; null otherwise.
    virtual CCTextEditingTarget *activeTextEditor() { return nullptr; }
    // Whether the window has a focused control at all (a window always has one).
    virtual bool hasFirstResponder() { return true; }
    // The size of the page the canvas shows; none without a view engine.
    virtual std::optional<QSizeF> shownPageSize() { return std::nullopt; }
    // A command of the window ("openListImagePathesSelect:", ...).
    virtual void sendAction(const QString &) {}
    // The page the canvas shows (what an image export renders).
    virtual int currentSide() const { return 0; }

    void willChangeValueForKey(const QString &) override {}
    void didChangeValueForKey(const QString &) override {}
    FTKeyValueObserving *documentObserver() override { return nullptr; }
};

// An open live-editing link of a document; closed when the document ends or reverts.
class CCActiveLink
{
public:
    virtual ~CCActiveLink() = default;
    virtual void closeLink() = 0;
};

// One design-element shape of the formats database "DesignElements".
struct CCDesignElementShape
{
    int designType = 3;
    double width = 0, height = 0;
    QString ID, description;
    double cornerRadius = 0, innerDiameterLarge = 0, outerDiameter = 0;
    double leftIndent = 0, leftHeightIndent = 0, rightIndent = 0, rightHeightIndent = 0, skewHeight = 0,
           skewLength = 0;
    bool ellipse = false;
    int units = 0;
    std::vector<_foldLine> foldLines;
};

// The design-element formats as the documents need them. The formats library implements it.
class CCDesignElementCatalog
{
public:
    virtual ~CCDesignElementCatalog() = default;
    // The predefined shape of a kind (and identifier, empty for the kind's default).
    virtual std::optional<CCDesignElementShape> designElementFormat(int kind, const QString &id) const = 0;
    // The name users see for a kind (and identifier).
    virtual QString designElementUserName(int kind, const QString &id) const = 0;
};

// The papers as the documents need them. The formats library implements it.
class CCPaperCatalog
{
public:
    virtual ~CCPaperCatalog() = default;
    // The identifier of the first paper for a kind of design element; empty when none.
    virtual QString firstPaperIdForDesignElementType(int kind) const = 0;
    // The sheet size (points) of a paper, looked up among the standard papers, then the
    // custom ones; none when neither knows the identifier.
    virtual std::optional<QSizeF> paperSizeForPaperId(const QString &id) const = 0;
    // Shows a paper in the shared paper chooser for an element.
    virtual void showInPaperChooser(const QString & /*paperId*/, int /*kind*/, CFTADocument * /*element*/) {}
};

// What the documents reach outside their own layer. Every service is optional (not owned).
struct CCDocumentServices
{
    static CCDesignElementCatalog *designElementCatalog();
    static void setDesignElementCatalog(CCDesignElementCatalog *catalog);
    static CCPaperCatalog *paperCatalog();
    static void setPaperCatalog(CCPaperCatalog *catalog);
    // Makes the window controller of a document (the main window installs it); the maker
    // creates the view engine it needs and stays responsible for the controller's life.
    using WindowControllerMaker = std::function<CCWindowController *(CADocument *)>;
    static void setWindowControllerMaker(WindowControllerMaker maker);
    static const WindowControllerMaker &windowControllerMaker();
};
