#pragma once

#include "widgets/CCBinding.h"

#include <QAction>
#include <QStringList>

#include <memory>

class QActionGroup;
class QComboBox;
class QMenu;

// A menu item whose submenu lists choices and marks the chosen one. It keeps a pop-up button
// that is never shown: the four choice bindings ("content", "contentObjects", "contentValues",
// "selectedObject") are forwarded to it, and the submenu mirrors its items. Choosing an entry
// writes that entry's value through the "selectedObject" binding; the item is enabled while
// the pop-up is (a selection exists).
class CRadioMenuItem : public QAction
{
    Q_OBJECT
public:
    explicit CRadioMenuItem(const QString &title = QString(), QObject *parent = nullptr);
    ~CRadioMenuItem() override;

    bool hasSubmenu() const { return true; }
    QMenu *submenu();
    QComboBox *popup() const { return m_popup.get(); }

    static QStringList newBindings();
    QStringList exposedBindings() const;
    // The four choice bindings go to the hidden pop-up; any other binds the item itself.
    CCBinding *bind(const QString &name, KeyValueObject *object, const QString &keyPath,
                    const BindingOptions &options = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncSubmenu();
    void markChosen();

    std::unique_ptr<QComboBox> m_popup;
    std::unique_ptr<QMenu> m_menu;
    QActionGroup *m_group = nullptr;
    bool m_dirty = true;
};
