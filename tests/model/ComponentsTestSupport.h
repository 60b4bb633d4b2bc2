#pragma once

#include "ModelTestSupport.h"

#include "foundation/CDDDrawer.h"
#include "model/CFTCoreView.h"
#include "model/FTComponentClasses.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

namespace componentstest {

// Registers the component classes (and the view engine's creating tools) for the life of the
// object and puts back what was registered before, so tests of other classes in the same
// program see the factory as they left it.
class ComponentClassesScope
{
public:
    ComponentClassesScope()
        : m_makeForTool(FTViewCreation::makeForTool), m_setDirection(FTViewCreation::setRightTextDirection)
    {
        for (size_t i = 0; i < std::size(kIDs); ++i)
            m_saved[i] = FTComponentMakerFor(kIDs[i]);
        FTRegisterComponentClasses();
    }
    ~ComponentClassesScope()
    {
        for (size_t i = 0; i < std::size(kIDs); ++i)
            FTRegisterComponentClass(kIDs[i], m_saved[i]);
        FTViewCreation::makeForTool = m_makeForTool;
        FTViewCreation::setRightTextDirection = m_setDirection;
    }
    ComponentClassesScope(const ComponentClassesScope &) = delete;
    ComponentClassesScope &operator=(const ComponentClassesScope &) = delete;

private:
    static constexpr int kIDs[] = {1, 2, 4, 6, 9, 13, 14, 15, 18, 19, 27, 28, 29};
    FTComponentMaker m_saved[std::size(kIDs)] = {};
    decltype(FTViewCreation::makeForTool) m_makeForTool;
    decltype(FTViewCreation::setRightTextDirection) m_setDirection;
};

// The record a component writes into an in-memory archive.
inline QVariantMap recordOf(CFTComponent &c, packageType type = kPackageInMemory)
{
    CDDArchive root(true, type);
    CDDArchive child(&root, &c, static_cast<FTComponentList *>(nullptr));
    return child.dictionary();
}

// Writes the component, passes the record through a property list and reads it back through
// the factory (as a document of `bundleVersion`, the running one by default).
inline std::unique_ptr<CFTComponent> roundTrip(CFTComponent &c, int bundleVersion = -1)
{
    ComponentClassesScope classes;
    QVariantMap root;
    root.insert(QStringLiteral("C"), recordOf(c));
    const QVariantMap passed = modeltest::throughPropertyList(root);
    CDDArchive archive = modeltest::readingArchive(passed.value(QStringLiteral("C")).toMap(), bundleVersion);
    return std::unique_ptr<CFTComponent>(CFTComponent::SerializeFromArchive(archive, nullptr, nullptr));
}

inline std::unique_ptr<CFTComponent> readRecord(const QVariantMap &record, int bundleVersion = -1)
{
    ComponentClassesScope classes;
    CDDArchive archive = modeltest::readingArchive(record, bundleVersion);
    return std::unique_ptr<CFTComponent>(CFTComponent::SerializeFromArchive(archive, nullptr, nullptr));
}

// Draws through a drawer at one device pixel per point on white.
inline QImage render(int w, int h, const std::function<void(CDDDrawer &)> &draw)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    CDDDrawer drawer(&p, 1.0);
    draw(drawer);
    return image;
}

inline bool isDark(const QColor &c)
{
    return c.lightness() < 80;
}

} // namespace componentstest
