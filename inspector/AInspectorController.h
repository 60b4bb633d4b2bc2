#pragma once

#include "inspector/InspectorController.h"

class QScrollArea;

// The application's inspector: lays the sections of the shown sheet into the window and keeps
// the limits that depend on other values. install() makes it the shared inspector and connects
// it to the menu bar, the document windows' Info item and the colour routing.
class AInspectorController : public InspectorController
{
    Q_OBJECT
public:
    // Once at start-up (after the menu bar's commands): registers the sections, the instance
    // maker, the menu commands ("toggleInspector:", the "Inspector" submenu), the windows' Info
    // item and first-update hook, the colour-well questions, and saving at quit.
    static void install();

    // The built-in list of sections of a sheet, top to bottom, for a fill type (a number or
    // null); a composer registered for the sheet replaces it.
    static QStringList sectionsForSheet(const QString &identifier, const QVariant &fillingType);
    // Side margin of a sheet: 0 for "image" and "text", else 8; the gap between sections.
    static int sideMargin(const QString &identifier);
    static constexpr int kGap = 8;

    void resizeWindowAndSetSubviews() override;
    // The sections laid out now, top to bottom.
    QStringList shownSections() const { return m_shown; }
    // The content area of the window (sections side by side with their gaps).
    QWidget *contentView() const { return m_content; }

protected:
    AInspectorController();
    void awakeFromNib() override;

private:
    void observeDependentLimits();
    // Puts the content view into the window, inside a scroller when the sheet scrolls (the
    // scroller, else null).
    QScrollArea *holdContent(bool scrolls);

    QWidget *m_content = nullptr;
    QStringList m_shown;
    bool m_anglePending = false;
};

// The sections of the shared layer (geometry, alignment, fill, line, shadow, picture),
// registered by install().
void InspectorRegisterSharedSections();
// The product's sections (design element, text, barcodes, fields, presets) and their extensions
// of the shared sections, registered by install().
void InspectorRegisterProductSections();
