/*
 * Creates QActions for menus, keeping their tags and on/off states in dynamic properties. The
 * plain factories start from makeItem() and may connect to a method looked up by name at run time;
 * the bound ones build on them and attach key paths to the item's value, title or radio choices.
 * The helpers at the end read and write the same properties and convert titles to and from Qt's
 * "&" notation.
 */
#include "widgets/CCMenuItems.h"

#include "platform/KeyValueArrayController.h"
#include "widgets/CRadioMenuItem.h"
#include "widgets/GUIBinder.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMetaMethod>

Q_LOGGING_CATEGORY(lcMenuItems, "lumora.menuitems")

namespace {

const char *const kTag = "lumoraTag";
const char *const kState = "lumoraState";
const char *const kShowsState = "lumoraShowsOnState";

// Takes only the first key combination in the text and joins its modifiers with the mask:
// "Shift+S" with a Ctrl mask gives Ctrl+Shift+S.
QKeySequence shortcutFor(const QString &keyEquivalent, Qt::KeyboardModifiers mask)
{
    if (keyEquivalent.isEmpty())
        return {};
    const QKeySequence key(keyEquivalent);
    if (key.isEmpty())
        return {};
    return QKeySequence(QKeyCombination(mask | key[0].keyboardModifiers(), key[0].key()));
}

// The method a menu action names: "close()", "close" or a SLOT() string.
int methodIndex(const QObject *target, const char *action)
{
    if (!target || !action)
        return -1;
    QByteArray name(action);
    if (!name.isEmpty() && (name.at(0) == '1' || name.at(0) == '2'))
        name.remove(0, 1); // SLOT()/SIGNAL() code
    if (!name.contains('('))
        name += "()";
    // Finds only methods known to the meta-object (slots, signals, invokables) and gives -1 for
    // others. "close" and "1close()" both end up as "close()", so a bare name can match only a
    // method without parameters.
    return target->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(name.constData()).constData());
}

QAction *makeItem(const QString &title, bool onStateImage)
{
    auto *item = new QAction(title);
    // An item starts off; a state or tag never set reads as off and 0 (a dynamic property set
    // costs each of the program's hundreds of items an event).
    if (onStateImage)
        item->setProperty(kShowsState, true);
    // Without the on-state image a chosen state shows no check mark.
    item->setCheckable(false);
    return item;
}

} // namespace

QAction *MenuItem2(const QString &title, const QVariant &object)
{
    auto *item = makeItem(title, true);
    item->setData(object);
    return item;
}

QAction *MenuItem(const QString &title, int tag)
{
    auto *item = makeItem(title, true);
    if (tag != 0)
        item->setProperty(kTag, tag);
    return item;
}

QAction *MenuItem(const QString &title, const char *action, QObject *target, const QString &keyEquivalent,
                  Qt::KeyboardModifiers modifierMask, bool onStateImage, int tag)
{
    QAction *item = makeItem(title, onStateImage);
    item->setShortcut(shortcutFor(keyEquivalent, modifierMask));
    if (tag != 0)
        item->setProperty(kTag, tag);
    // A null target is allowed and leaves the item unconnected; the bound factory below relies on
    // this and passes no action either.
    if (target) {
        const int index = methodIndex(target, action);
        if (index < 0) {
            qCWarning(lcMenuItems, "MenuItem: target %s not respond to selector: %s",
                      target->metaObject()->className(), action ? action : "(null)");
        } else {
            // triggered() carries a bool, so the method may take that bool or nothing; Qt refuses
            // the connection for other parameters.
            const QMetaMethod method = target->metaObject()->method(index);
            QObject::connect(item, QMetaMethod::fromSignal(&QAction::triggered), target, method);
        }
    }
    return item;
}

QAction *MenuItem(const QString &title, KeyValueObject *object, const QString &keyPath,
                  const QString &keyEquivalent, Qt::KeyboardModifiers modifierMask, bool onStateImage,
                  const BindingOptions *options)
{
    QAction *item = MenuItem(title, nullptr, nullptr, keyEquivalent, modifierMask, onStateImage, 0);
    // makeItem() leaves items uncheckable, and Qt toggles only checkable actions when they are
    // chosen. This comes before the binding, so the item already has its final kind when the value
    // is attached.
    item->setCheckable(onStateImage);
    CCBinding::bind(item, QStringLiteral("value"), object, keyPath, options ? *options : BindingOptions());
    return item;
}

QAction *MenuItem(const QString &yesTitle, const QString &noTitle, KeyValueObject *object,
                  const QString &keyPath, const QString &keyEquivalent, Qt::KeyboardModifiers modifierMask)
{
    // The key path is bound twice: here as the item's value, without a check mark, and below as
    // its title. The title starts empty because the second binding supplies it.
    QAction *item = MenuItem(QString(), object, keyPath, keyEquivalent, modifierMask, false, nullptr);
    BindingOptions titleOptions;
    titleOptions.valueTransformer = BoolTitleTransformer::trasformerWithYesState(yesTitle, noTitle);
    // A null value also reads yesTitle, like the cases where there is no single value to show.
    titleOptions.notApplicablePlaceholder = yesTitle;
    titleOptions.noSelectionPlaceholder = yesTitle;
    titleOptions.multipleValuesPlaceholder = yesTitle;
    titleOptions.nullPlaceholder = yesTitle;
    CCBinding::bind(item, QStringLiteral("title"), object, keyPath, titleOptions);
    return item;
}

CRadioMenuItem *RadioMenuItem(const QString &title, KeyValueObject *object, const QString &keyPath,
                              KeyValueArrayController *choices)
{
    auto *item = new CRadioMenuItem(title);
    // Without a controller only the selection is bound, and the item gets no choices here.
    if (choices) {
        const QString content = KeyValueArrayController::contentKey();
        item->bind(QStringLiteral("content"), choices, content);
        item->bind(QStringLiteral("contentObjects"), choices, content + QStringLiteral(".id"));
        item->bind(QStringLiteral("contentValues"), choices, content + QStringLiteral(".lname"));
    }
    item->bind(QStringLiteral("selectedObject"), object, keyPath, makeOpt(kPlaceholderMinusOne, OneOrNoneTransformer::shared()));
    return item;
}

CRadioMenuItem *RadioMenuItem(const QString &title, KeyValueObject *object, const QString &keyPath,
                              const QVariantList &choices)
{
    // The array controller lives as long as the item.
    auto *controller = new KeyValueArrayController(choices);
    CRadioMenuItem *item = RadioMenuItem(title, object, keyPath, controller);
    // The parent can be set only now, because the item is built from the controller; as a child,
    // the controller is deleted with it.
    controller->setParent(item);
    return item;
}

int menuItemTag(const QAction *item)
{
    return item ? item->property(kTag).toInt() : 0;
}

void setMenuItemState(QAction *item, bool on)
{
    if (!item)
        return;
    // Stored apart from QAction's checked flag, so menuItemState() also answers for items that
    // show no check mark.
    item->setProperty(kState, on);
    if (item->property(kShowsState).toBool()) {
        // The item becomes checkable at the first state set, on or off; a check mark needs this,
        // because QAction reports no checked state while uncheckable.
        item->setCheckable(true);
        item->setChecked(on);
    }
}

bool menuItemState(const QAction *item)
{
    return item && item->property(kState).toBool();
}

QString menuTitle(const QString &title)
{
    QString escaped = title;
    // "Fill & Shadow" becomes "Fill && Shadow". Apply it once per title, since a second pass would
    // double the marks again.
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString menuItemTitle(const QAction *item)
{
    if (!item)
        return QString();
    QString shown = item->text();
    // Undoes menuTitle() on a copy; the action's own text keeps its doubled marks.
    return shown.replace(QLatin1String("&&"), QLatin1String("&"));
}
