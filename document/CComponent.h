#pragma once

#include "model/CFTCoreDoc.h"
#include "model/FTModelLinks.h"
#include "platform/KeyValueObject.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <initializer_list>

class CCDocument;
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
    static KeyValueArrayController *sharedTypeList(const char *name, std::initializer_list<TypeRow> rows);

    // Registers the dependent keys of the wrapper classes (once; the factory calls it).
    static void registerDependentKeys();

protected:
    explicit CComponent(CFTComponent *component);
    ~CComponent() override;

    // Redraws the component and refreshes the panels (step "Show" of every setter).
    void show();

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
