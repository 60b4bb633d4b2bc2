#pragma once

#include "model/CFTCoreDoc.h"
#include "model/FTModelLinks.h"
#include "platform/KeyValueObject.h"

#include <QList>
#include <QPointer>

#include <QHash>

#include <functional>
#include <vector>

class CCDocument;
class CCTextContainer;
class CCTextEditingTarget;
class CCTextStorage;
class CFTCoreDoc;
class KeyValueArrayController;
class CCWindowController;
class CFTComponent;
class UndoManager;

// The key-value wrapper of one model component: the user interface reads and changes a
// component only through it. There is one wrapper per component, kept in a process-wide
// registry keyed by the component's address, made on first request through the environment's
// component factory and ended together with its component (or when its document closes or
// reverts).
class CComponent : public KeyValueObject, public FTKeyValueObserving
{
    Q_OBJECT
public:
    // The one wrapper of a component (made and registered on first request); null for null.
    // A wrapper without a document searches the open documents for its component, at every
    // depth of groups.
    static CComponent *componentWithFTComponent(CFTComponent *component);
    // The same for a component known to be in `document`: no search.
    static CComponent *componentWithFTComponent(CFTComponent *component, CCDocument *document);
    // The registered wrapper of a component, or null; makes nothing.
    static CComponent *existingWrapper(const CFTComponent *component);
    // Drops every wrapper whose document is `document`.
    static void removeCashedComonentsRelatedTo(const CCDocument *document);
    // The component ends: its wrapper ends with it.
    static void componentDestroyed(const CFTComponent *component);
    static int registeredCount();

    // Makes the wrapper object of a component (the product wrapper installs its own class).
    using Maker = std::function<CComponent *(CFTComponent *)>;
    static void setWrapperMaker(Maker maker);

    CCDocument *document() const { return m_doc; }
    void setDocument(CCDocument *document) { m_doc = document; }
    CFTComponent *ftComponent() const { return m_comp; }

    CCWindowController *windowController() const;
    UndoManager *undoManager() const;

    // "editing": whether the component is being edited in place; null without a component.
    QVariant isEditing() const;
    // Changes the editing state without undo and redraws.
    void setEditing(const QVariant &value);

    // The bracket around an edit of the members of a group (this wrapper is the group's).
    void willSetForSubcomponents();
    void didSetForSubcomponents();

    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;

    // The model's change notices.
    void willChangeValueForKey(const QString &) override {}
    void didChangeValueForKey(const QString &key) override { KeyValueObject::didChangeValueForKey(key); }

    // One shared list of numbered choices for pop-up menus: rows {"id": value, "lname": title
    // localized from the table "cc"}, built on the first request for `name` and kept for the
    // life of the process.
    struct TypeRow
    {
        int id;
        const char *title;
    };
    // With `localized` false the titles are shown as they stand (names of things).
    static KeyValueArrayController *sharedTypeList(const char *name, const std::vector<TypeRow> &rows,
                                                   bool localized = true);

    // Registers the dependent keys of the wrapper classes (once; the factory calls it).
    static void registerDependentKeys();

    // One property key: the getter (null: the key does not apply) and the setter (null: the
    // key is read only and ignores what is written). Setters follow the undoable pattern:
    // read, guard, undo, change, show, name.
    struct Key
    {
        std::function<QVariant(const CComponent &)> get;
        std::function<void(CComponent &, const QVariant &)> set;
    };
    using KeyTable = QHash<QString, Key>;
    // The keys of the shared layer (fill, stroke, shadow, shape, picture, geometry, text,
    // barcode and fields), built once.
    static const KeyTable &sharedKeys();

    // The shared type lists of pop-up menus.
    static KeyValueArrayController *fillingTypes();
    static KeyValueArrayController *fillImageStyles();
    static KeyValueArrayController *strokeStyles();
    static KeyValueArrayController *imageMergedSourceTypes();
    static KeyValueArrayController *textAlignments();
    static KeyValueArrayController *textVAlignments();
    static KeyValueArrayController *textListTypes();
    static KeyValueArrayController *textWrapTypes();
    static KeyValueArrayController *barcodeInputTypes();
    static KeyValueArrayController *barcodeTypes();

    // --- operations that are not plain keys ---
    // The colour panel's colour, applied by component kind.
    void setFillDefaultColor(const QVariant &colour);
    // Gives the component the default shadow.
    void setDefaultShadow();
    // Sets the picture of a picture component with undo; with `keepRatio` the area and centre
    // stay and the proportions become the image's.
    void setForCFTPictureImage(const QVariant &image, bool keepRatio);
    void replaceImage(const QVariant &image, bool keepRatio);
    void moveBy(double dx, double dy);
    // One undoable size change of the whole text by `delta` points.
    void changeFontSize(double delta);
    // Replays a text snapshot (texts in the text engine's lossless coding).
    void setTextAttributedString(const QByteArray &text, const QByteArray &old);
    // The shared text of a linked text box.
    void insertAttributedString(const QByteArray &text, int index);
    void deleteCharactersInRange(int location, int length);
    // Links a box's container into a chain's storage, and back.
    void removeTextContainerAtIndex(int index, CCTextStorage *textStorage);
    void insertTextContainer(CCTextContainer *container, CCTextStorage *textStorage, int index);
    // The data of a file-fed barcode checked item by item: null when the barcode is not fed
    // from a file or every item passes; else {"strN", "error"} per refused item.
    QVariant validateBarcodeDataArray(const QStringList &items) const;
    bool isBarcodeFromFile() const;
    bool isBarcodeFromFileSavedInOldVersion() const;
    // The titles of a title field, for a table view.
    int numberOfRows() const;
    QVariant titleAtRow(int row) const;

    // The text in place editor the setters hand style changes to while it is active.
    CCTextEditingTarget *activeTextEditor() const;
    // The document's current design element, whose default styles follow edits.
    CFTCoreDoc *currentCoreDoc() const;

    // The wrapper's validation of a written value (the bound fields' limits): clamps into the
    // key's range or normalises an angle; false for a value that is not a number. Keys without
    // limits pass unchanged.
    bool validateValueForKey(QVariant *value, const QString &key) const;

    // Pattern steps shared by the key groups.
    void registerUndoForKey(const QString &key, const QVariant &old);
    void registerUndo(std::function<void(CComponent &)> inverse);
    void nameAction(const char *english, const char *table = "cc", bool onlyIfEmpty = false) const;
    void postBoundsNotice() const;
    // Redraws the component and refreshes the panels (step "Show" of every setter).
    void show();
    void invalidate();

protected:
    explicit CComponent(CFTComponent *component);
    ~CComponent() override;

    // The key of this class (the product wrapper adds its own before the shared ones).
    virtual const Key *findKey(const QString &key) const;

private:
    // Searches the open documents for the component; sets the document found (or none).
    void findDocument();

    CCDocument *m_doc = nullptr;
    CFTComponent *m_comp = nullptr;

    friend struct CComponentRegistry;
};

// The wrappers of components, in order (null components skipped), and back.
QList<CComponent *> cComponentsFromFTComps(const FTComponentList &components);
FTComponentList ftCompsFromCComponents(const QList<CComponent *> &wrappers);

// Installs the wrapper factory in the environment and the model's links (once per process;
// every document does it when it is made).
void CCInstallDocumentLinks();
