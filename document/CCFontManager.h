#pragma once

#include "text/CCTextAttributes.h"

#include <QFont>

#include <functional>

// The shared font manager of the wrappers: the font the panels show as selected, the traits
// of a font, the size steps of the Format menu and the font panel.
class CCFontManager
{
public:
    static CCFontManager &shared();

    // Trait masks.
    enum Trait { ItalicTrait = 1, BoldTrait = 2 };
    static int traitsOfFont(const QFont &font);

    // The size steps of the Format menu: tag 3 one step bigger, tag 4 one step smaller, along
    // the standard sizes (9, 10, 11, 12, 13, 14, 18, 24, 36, 48, 64, 72, 96, 144, 288) and by one
    // point beyond them. Other tags leave the font as it is.
    static QFont convertFontForTag(const QFont &font, int tag);

    QFont selectedFont() const { return m_selected; }
    void setSelectedFont(const QFont &font) { m_selected = font; }
    // The selection's font and attributes, as the canvas reports them when the selection
    // changes; `multiple` tells that the selection holds more than one. An open font panel
    // follows the font without taking it as a choice of the user's.
    void setSelectedFont(const QFont &font, bool multiple);
    void setSelectedAttributes(const CCTextAttributes &attributes, bool multiple);
    CCTextAttributes selectedAttributes() const { return m_attributes; }
    bool isMultiple() const { return m_multiple; }
    bool isAttributesMultiple() const { return m_attributesMultiple; }
    using SelectionFollower = std::function<void(const QFont &font, bool multiple)>;
    void setSelectionFollower(SelectionFollower follower) { m_follower = std::move(follower); }

    // The font panel: shows the font (the application installs the dialog); `multiple` tells it
    // the selection has several fonts.
    using PanelPresenter = std::function<void(const QFont &font, bool multiple)>;
    void setPanelPresenter(PanelPresenter presenter) { m_presenter = std::move(presenter); }
    void setPanelFont(const QFont &font, bool multiple);
    QFont panelFont() const { return m_panelFont; }

private:
    QFont m_selected;
    QFont m_panelFont;
    PanelPresenter m_presenter;
    CCTextAttributes m_attributes;
    bool m_multiple = false;
    bool m_attributesMultiple = false;
    SelectionFollower m_follower;
};
