/*
 * Keeps a pop-up and a stack of three pages on the same choice. The user's pick, a control's tag
 * and the stored identifier end up as identifier strings in selectDesignViewWithIdentifier, which
 * moves both widgets and writes the choice back to CAEnvironment. The controller lays the view out
 * in the page it is given and forwards selections to it.
 */
#include "media/CCDCatalogDesignController.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// A position here is at once the pop-up row, the stack page and the control tag, so the titles
// below must keep this order and the literal 3s must match the count.
const char *const kDesignViews[] = {"generators", "collages", "backgrounds"};
} // namespace

CCDCatalogDesignView::CCDCatalogDesignView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImportDesign"));
    m_importSourcePopup = new QComboBox(this);
    m_importSourcePopup->setObjectName(QStringLiteral("designPopup"));
    for (const char *title : {"Brindlecove", "Collages", "Backgrounds"})
        m_importSourcePopup->addItem(FTLocalizedString(title, "vosk"));
    m_tabView = new QStackedWidget(this);
    for (const char *identifier : kDesignViews) {
        auto *page = new QWidget(m_tabView);
        page->setObjectName(QString::fromLatin1(identifier));
        m_tabView->addWidget(page);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(m_importSourcePopup);
    layout->addWidget(m_tabView, 1);
    // activated comes from a user's pick and not from setCurrentIndex, so the selection made here
    // does not trigger itself again.
    connect(m_importSourcePopup, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < 3)
            selectDesignViewWithIdentifier(QString::fromLatin1(kDesignViews[index]));
    });
    // If the stored identifier matches no page, both widgets stay on their first entry and nothing
    // is written back.
    selectDesignViewWithIdentifier(CAEnvironment::designViewItemId());
}

QWidget *CCDCatalogDesignView::browserPage(const QString &identifier) const
{
    for (int i = 0; i < m_tabView->count(); ++i)
        if (m_tabView->widget(i)->objectName() == identifier)
            return m_tabView->widget(i);
    return nullptr;
}

void CCDCatalogDesignView::selectDesignViewWithIdentifier(const QString &identifier)
{
    for (int i = 0; i < 3; ++i)
        if (identifier == QLatin1String(kDesignViews[i])) {
            m_tabView->setCurrentIndex(i);
            m_importSourcePopup->setCurrentIndex(i);
            CAEnvironment::setDesignViewItemId(identifier);
            return;
        }
}

QString CCDCatalogDesignView::identifierOfSelectedDesignView() const
{
    QWidget *page = m_tabView->currentWidget();
    return page ? page->objectName() : QString();
}

CCDCatalogDesignController::CCDCatalogDesignController(QWidget *page, QObject *parent) : QObject(parent)
{
    m_designView = new CCDCatalogDesignView(page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_designView);
}

void CCDCatalogDesignController::selectDesignViewWithItemId(const QString &identifier)
{
    // The page owns the view through its layout, so the pointer turns null when the page goes
    // first.
    if (m_designView)
        m_designView->selectDesignViewWithIdentifier(identifier);
}

QString CCDCatalogDesignController::designViewWithItemId() const
{
    return m_designView ? m_designView->identifierOfSelectedDesignView() : QString();
}

void CCDCatalogDesignController::changeDesignView(int tag)
{
    if (tag >= 0 && tag < 3)
        selectDesignViewWithItemId(QString::fromLatin1(kDesignViews[tag]));
}
