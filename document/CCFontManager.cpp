/*
 * Keeps the font state shared by canvas and panels, handing selection and panel fonts on to
 * callbacks if installed, and computes size steps without touching that state.
 */
#include "document/CCFontManager.h"

#include <algorithm>
#include <iterator>

CCFontManager &CCFontManager::shared()
{
    static CCFontManager manager;
    return manager;
}

int CCFontManager::traitsOfFont(const QFont &font)
{
    int traits = 0;
    if (font.bold())
        traits |= BoldTrait;
    if (font.italic())
        traits |= ItalicTrait;
    return traits;
}

QFont CCFontManager::convertFontForTag(const QFont &font, int tag)
{
    static const double sizes[] = {9, 10, 11, 12, 13, 14, 18, 24, 36, 48, 64, 72, 96, 144, 288};
    // A font sized in pixels reports -1 points, so stepping starts from 12.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 12;
    double next = size;
    if (tag == 3) {
        // Strictly greater entry: 12 and 12.5 both give 13, while 288 gives 289.
        const auto it = std::upper_bound(std::begin(sizes), std::end(sizes), size);
        next = it == std::end(sizes) ? size + 1 : *it;
    } else if (tag == 4) {
        // The entry before the first one not below size: 12.5 gives 12, 300 gives 288, 9 gives 8.
        const auto it = std::lower_bound(std::begin(sizes), std::end(sizes), size);
        next = it == std::begin(sizes) ? std::max(1.0, size - 1) : *std::prev(it);
    }
    QFont converted(font);
    converted.setPointSizeF(next);
    return converted;
}

void CCFontManager::setPanelFont(const QFont &font, bool multiple)
{
    m_panelFont = font;
    if (m_presenter)
        m_presenter(font, multiple);
}

void CCFontManager::setSelectedFont(const QFont &font, bool multiple)
{
    // Stored first, so a follower reading the manager back sees the new selection.
    m_selected = font;
    m_multiple = multiple;
    if (m_follower)
        m_follower(font, multiple);
}

void CCFontManager::setSelectedAttributes(const CCTextAttributes &attributes, bool multiple)
{
    m_attributes = attributes;
    m_attributesMultiple = multiple;
}
