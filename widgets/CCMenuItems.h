#pragma once

#include "widgets/CCBinding.h"

#include <QKeySequence>
#include <QString>
#include <QVariant>
#include <QVariantList>

class CRadioMenuItem;
class KeyValueArrayController;
class KeyValueObject;
class QAction;
class QObject;

// Factories of menu items, one call each. Items are returned without a parent: the menu
// that shows an item (or its owner) takes it over.

// An item carrying an object (QAction::data).
QAction *MenuItem2(const QString &title, const QVariant &object);
// An item carrying a tag (menuItemTag).
QAction *MenuItem(const QString &title, int tag);
// An item that calls `action` (a slot or invokable method of `target`, as "close()" or
// "close") when chosen. A target that has no such method is logged ("MenuItem: target ...
// not respond to selector: ...") and the item is returned all the same. With `onStateImage`
// false the item never shows a check mark, whatever its state.
QAction *MenuItem(const QString &title, const char *action, QObject *target, const QString &keyEquivalent,
                  Qt::KeyboardModifiers modifierMask, bool onStateImage, int tag);
// An item whose state is bound to a boolean key path: choosing it toggles the state and
// writes it, and the key's setter performs the command.
QAction *MenuItem(const QString &title, KeyValueObject *object, const QString &keyPath,
                  const QString &keyEquivalent, Qt::KeyboardModifiers modifierMask, bool onStateImage,
                  const BindingOptions *options);
// A bound item whose title is yesTitle while the key is true and noTitle while it is false;
// with no selection or differing values it reads yesTitle.
QAction *MenuItem(const QString &yesTitle, const QString &noTitle, KeyValueObject *object,
                  const QString &keyPath, const QString &keyEquivalent, Qt::KeyboardModifiers modifierMask);
// A radio item whose submenu lists the choices (entries with "id", the value written, and
// "lname", the title) and marks the one the key path holds, when the selection holds one.
CRadioMenuItem *RadioMenuItem(const QString &title, KeyValueObject *object, const QString &keyPath,
                              KeyValueArrayController *choices);
// The same over a plain list of choices; the item keeps the array controller made for them.
CRadioMenuItem *RadioMenuItem(const QString &title, KeyValueObject *object, const QString &keyPath,
                              const QVariantList &choices);

// The tag given to MenuItem (0 when none).
int menuItemTag(const QAction *item);
// Sets an item's on/off state; only an item made to show its on-state shows a check mark.
void setMenuItemState(QAction *item, bool on);
bool menuItemState(const QAction *item);

// A title as a menu item takes it: Qt reads "&" as the mark of a mnemonic, so a literal one
// ("Date & Time…", "Fill & Shadow") is doubled.
QString menuTitle(const QString &title);
// The title an item shows, as the user reads it (a doubled "&" read as one).
QString menuItemTitle(const QAction *item);
