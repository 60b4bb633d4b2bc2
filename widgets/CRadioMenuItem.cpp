/*
 * Keeps a submenu in step with a hidden combo box that receives the choice bindings. Changes to
 * the combo box's rows only set a flag; the entries are rebuilt when the submenu is about to show,
 * is asked for, or a binding has been made. A new current index just moves the check mark. A
 * triggered entry writes its value through the binding, and the marks are then read back from the
 * combo box, which alone decides what counts as chosen.
 */
#include "widgets/CRadioMenuItem.h"

#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QMenu>

CRadioMenuItem::CRadioMenuItem(const QString &title, QObject *parent)
    : QAction(title, parent)
    , m_popup(std::make_unique<QComboBox>())
    , m_menu(std::make_unique<QMenu>())
{
    m_menu->setTitle(title);
    setMenu(m_menu.get());
    m_popup->installEventFilter(this);

    QAbstractItemModel *model = m_popup->model();
    const auto changed = [this] { m_dirty = true; };
    // Connected to the model the combo box has now, so it must keep that model for changes to be
    // noticed.
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(m_popup.get(), &QComboBox::currentIndexChanged, this, [this] { markChosen(); });
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { syncSubmenu(); });
    setEnabled(m_popup->isEnabled());
}

CRadioMenuItem::~CRadioMenuItem()
{
    // The members are destroyed before the QAction base, so the action lets go of the menu while
    // it still exists.
    m_popup->removeEventFilter(this);
    setMenu(nullptr);
}

QMenu *CRadioMenuItem::submenu()
{
    syncSubmenu();
    return m_menu.get();
}

QStringList CRadioMenuItem::newBindings()
{
    return {QStringLiteral("content"), QStringLiteral("contentObjects"), QStringLiteral("contentValues"),
            QStringLiteral("selectedObject")};
}

QStringList CRadioMenuItem::exposedBindings() const
{
    return newBindings() + QStringList{QStringLiteral("enabled"), QStringLiteral("hidden"),
                                       QStringLiteral("title"), QStringLiteral("value")};
}

CCBinding *CRadioMenuItem::bind(const QString &name, KeyValueObject *object, const QString &keyPath,
                                const BindingOptions &options)
{
    CCBinding *binding = newBindings().contains(name) ? CCBinding::bind(m_popup.get(), name, object, keyPath, options)
                                                      : CCBinding::bind(this, name, object, keyPath, options);
    syncSubmenu();
    return binding;
}

bool CRadioMenuItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup.get() && event->type() == QEvent::EnabledChange)
        setEnabled(m_popup->isEnabled());
    return QAction::eventFilter(watched, event);
}

void CRadioMenuItem::syncSubmenu()
{
    if (!m_dirty) {
        markChosen();
        return;
    }
    m_dirty = false;
    m_menu->clear();
    delete m_group;
    auto *group = m_group = new QActionGroup(m_menu.get());
    // Allows no checked entry at all, as when the current index is -1.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int i = 0; i < m_popup->count(); ++i) {
        QAction *entry = m_menu->addAction(m_popup->itemText(i));
        entry->setData(m_popup->itemData(i));
        entry->setCheckable(true);
        group->addAction(entry);
        // A click on the chosen entry unchecks it in such a group; markChosen() sets the mark
        // again.
        connect(entry, &QAction::triggered, this, [this, i] {
            if (CCBinding *selected = CCBinding::bindingFor(m_popup.get(), QStringLiteral("selectedObject")))
                selected->writeFromControl(m_popup->itemData(i));
            markChosen();
        });
    }
    markChosen();
}

void CRadioMenuItem::markChosen()
{
    // Until the rebuild the entries may not match the rows, and the index could mark the wrong
    // one. syncSubmenu() clears the flag and calls this again.
    if (m_dirty)
        return;
    const QList<QAction *> entries = m_menu->actions();
    const int chosen = m_popup->currentIndex();
    for (int i = 0; i < entries.size(); ++i)
        entries.at(i)->setChecked(i == chosen);
}
