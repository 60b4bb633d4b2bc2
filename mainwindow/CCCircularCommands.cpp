/*
 * Arranges the selected objects of one window around the centre of the page and inserts circular
 * text. Bound controls read and write through valueForKey() and setValueForKey(): one key carries
 * the selection's angle, the other two act as commands that ignore the value written. Each command
 * works on the list from selection(), groups its changes in an UndoStep and, for the keyed ones,
 * calls announce() so that the controls read again. Turning is passed to the window's object
 * commands, while spacing writes a distance to each object's wrapper.
 */
#include "mainwindow/CCCircularCommands.h"

#include "document/CADocument.h"
#include "document/CComponent.h"
#include "foundation/FTObjectsGeometry.h"
#include "foundation/FTUtilities.h"
#include "foundation/Geometry2d.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCModeMatrix.h"
#include "mainwindow/CCObjectCommands.h"
#include "model/CFTCircleText.h"
#include "model/CFTCoreView.h"
#include "model/FTModelNotifications.h"
#include "platform/KeyValueObject.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

#include <cmath>
#include <vector>

namespace {

const QString kAngleKey = QStringLiteral("angleOfSelectedComponentsCenterFromDocumentsCenter");
const QString kSpacingKey = QStringLiteral("circularSpacing");
const QString kAlignMiddleKey = QStringLiteral("circularAlignMiddle");
// A key of the CComponent wrappers, used by spaceEqually(); it is not one of circularKeys().
const QString kDistanceKey = QStringLiteral("distanceBetweenDocumentsCenterAndCenterOfComponent");

FTOldObjectsGeometry frameOf(const CFTComponent *c)
{
    return {FTRect{c->GetOriginX(), c->GetOriginY(), c->GetSizeX(), c->GetSizeY()}, c->GetAngle()};
}

QPointF boundsCentre(const CFTComponent *c)
{
    return QPointF(c->GetOriginX() + c->GetSizeX() / 2, c->GetOriginY() + c->GetSizeY() / 2);
}

// One command of the menu: one undo step.
class UndoStep
{
public:
    // The group stays open for the lifetime of the object, so it must be a named local: a
    // temporary would close it at once. An early return still closes it, and a null manager makes
    // both ends do nothing.
    explicit UndoStep(UndoManager *undo) : m_undo(undo)
    {
        if (m_undo)
            m_undo->beginUndoGrouping();
    }
    ~UndoStep()
    {
        if (m_undo)
            m_undo->endUndoGrouping();
    }

private:
    UndoManager *m_undo;
};

} // namespace

void CCCircularCommands::attachToWindows()
{
    // Registers a maker rather than an object, as each window needs its own commands; of() finds
    // them again by type.
    CCMainWindowController::attachCommands(&staticMetaObject, [](CCMainWindowController *controller) {
        return new CCCircularCommands(controller);
    });
}

CCCircularCommands *CCCircularCommands::of(CCMainWindowController *controller)
{
    return controller ? controller->findCommands<CCCircularCommands>() : nullptr;
}

CCCircularCommands::CCCircularCommands(CCMainWindowController *controller)
    : CCWindowCommands(controller)
    , m_controller(controller)
{
    answerAction(QStringLiteral("insertCircleText:"), [this](const QVariant &) { insertCircleText(); });
    // Bound controls read the keys again whenever the selection changes.
    NotificationCenter::defaultCenter()->addObserver(this, QString::fromLatin1(kFTSelectionOfObjectsChanged),
                                                     static_cast<const FTWindowControllerLink *>(controller),
                                                     [this](const Notification &) { announce(); });
}

const QStringList &CCCircularCommands::circularKeys()
{
    static const QStringList list = {kAngleKey, kSpacingKey, kAlignMiddleKey};
    return list;
}

void CCCircularCommands::announce()
{
    if (m_controller)
        for (const QString &key : circularKeys())
            m_controller->didChangeValueForKey(key);
}

FTComponentList CCCircularCommands::selection() const
{
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    // Whole objects, groups as one.
    return view ? GetRespondingComponentsFromComponents(view->selection, 0) : FTComponentList();
}

// Half the document size, in page points; without a view it is 0, 0.
QPointF CCCircularCommands::pageCentre() const
{
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    return view ? QPointF(view->getDocumentSizeX() / 2, view->getDocumentSizeY() / 2) : QPointF();
}

// An empty value means that the command can be used, the marker that it cannot. Spacing is exempt
// from the first check because it does not need the object commands.
QVariant CCCircularCommands::valueForKey(const QString &key) const
{
    // Turning is the object commands' work: without them the angle and the middle alignment
    // do not apply.
    if (key != kSpacingKey && !CCObjectCommands::of(m_controller))
        return kv::notApplicableMarker();
    if (key == kAngleKey)
        return angleOfSelection();
    // The two commands need two objects.
    return selection().size() > 1 ? QVariant() : kv::notApplicableMarker();
}

void CCCircularCommands::setValueForKey(const QVariant &value, const QString &key)
{
    if (key == kAngleKey) {
        // Anything but a number, such as a marker or an empty field, leaves the objects where they
        // are.
        if (kv::isNumber(value))
            setAngleOfSelection(value.toDouble());
    } else if (key == kSpacingKey) {
        spaceEqually();
    } else if (key == kAlignMiddleKey) {
        alignMiddle();
    }
}

// The centre of the area enclosed by the outermost corners of all the objects, turned ones
// included. Two 10 x 10 squares at 0, 0 and 20, 0 span a 30 x 10 outline with its centre at 15, 5.
// Returns false, with `centre` untouched, when nothing is selected.
bool CCCircularCommands::selectionCentre(QPointF *centre) const
{
    const FTComponentList list = selection();
    if (list.empty())
        return false;
    std::vector<Vector2d> points;
    points.reserve(list.size() * 4);
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const CFTComponent *c : list) {
        const FTNewObjectsGeometry corners = FTNewFromOldObjectsGeometry(frameOf(c));
        for (const FTPoint &p : corners.points) {
            // The first corner starts the bounds; starting from 0 would pull the page's origin
            // into them.
            if (points.empty()) {
                left = right = p.x;
                top = bottom = p.y;
            }
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
            points.push_back({p.x, p.y});
        }
    }
    // The bounds were gathered in the loop above, so the fallback does not depend on what the hull
    // step leaves in `points`.
    const std::uint32_t hull = convexMN(std::uint32_t(points.size()), points.data());
    Vector2d g;
    if (centerPlg(hull, points.data(), g))
        *centre = QPointF(g.x, g.y);
    else // no area (a line without width): the middle of the corners' bounds
        *centre = QPointF((left + right) / 2, (top + bottom) / 2);
    return true;
}

QVariant CCCircularCommands::angleOfSelection() const
{
    QPointF g;
    if (!selectionCentre(&g))
        return kv::notApplicableMarker();
    const QPointF o = pageCentre();
    // In radians, from the page centre's positive x direction. On a 600 x 800 page a selection
    // centred at 300, 500 gives atan2(100, 0), a quarter turn.
    return FTNormalizeMathAngle(std::atan2(g.y() - o.y(), g.x() - o.x()));
}

void CCCircularCommands::setAngleOfSelection(double angle)
{
    const QVariant current = angleOfSelection();
    // The object commands turn the objects; a window without them turns nothing.
    CCObjectCommands *commands = CCObjectCommands::of(m_controller);
    if (!commands || !m_controller->document() || !kv::isNumber(current))
        return;
    // The angle is absolute, but turning is relative: from 0.5 to 2.0 the selection turns by 1.5.
    // A difference of 0 returns before the undo step opens, so it leaves none behind.
    const double delta = angle - current.toDouble();
    if (delta == 0)
        return;
    UndoStep step(m_controller->undoManager());
    const QPointF o = pageCentre();
    // The selection turns as a whole about the page centre, so its objects keep their places
    // relative to each other.
    commands->turnOn(delta, selection(), o.x(), o.y());
    announce();
}

void CCCircularCommands::alignMiddle()
{
    const FTComponentList list = selection();
    CCObjectCommands *commands = CCObjectCommands::of(m_controller);
    if (!commands || list.empty())
        return;
    UndoStep step(m_controller->undoManager());
    const QPointF o = pageCentre();
    // The full circle is shared out in list order, starting at angle 0: four objects go to 0, 90,
    // 180 and 270 degrees. The empty list was turned away above, so the division is defined.
    const double stepAngle = 2 * M_PI / double(list.size());
    double theta = 0;
    for (CFTComponent *c : list) {
        const QPointF p = boundsCentre(c);
        const double phi = std::atan2(p.y() - o.y(), p.x() - o.x());
        // Each object turns alone, by the gap between its slot and its present angle: one at 30
        // degrees meant for 90 turns by 60. Turning about the page centre keeps its distance from
        // it.
        commands->turnOn(theta - phi, FTComponentList{c}, o.x(), o.y());
        theta += stepAngle;
    }
    announce();
}

void CCCircularCommands::spaceEqually()
{
    const FTComponentList list = selection();
    if (!m_controller || list.empty())
        return;
    QList<CComponent *> wrappers;
    double sum = 0;
    for (CFTComponent *c : list) {
        CComponent *w = CComponent::componentWithFTComponent(c, m_controller->document());
        const QVariant distance = w ? w->valueForKey(kDistanceKey) : QVariant();
        // One object without a numeric distance cancels the command. All distances are read before
        // the first is written, so nothing has changed by then and no undo step is open.
        if (!kv::isNumber(distance))
            return;
        sum += distance.toDouble();
        wrappers << w;
    }
    UndoStep step(m_controller->undoManager());
    // The common distance is the mean: 90, 120 and 150 all become 120.
    const double average = sum / double(wrappers.size());
    for (CComponent *w : wrappers)
        w->setValueForKey(average, kDistanceKey);
    m_controller->setNeedsDisplay();
    announce();
}

void CCCircularCommands::insertCircleText()
{
    if (m_controller && m_controller->docView())
        insertCircleText(m_controller->docView()->visiblePageRect());
}

void CCCircularCommands::insertCircleText(const QRectF &visible)
{
    // Without a view, or with no part of the page visible, there is nothing to size the text by.
    if (!m_controller || !m_controller->ftView() || visible.isEmpty())
        return;
    // A square of half the shorter visible side, centred in view. For a visible 800 x 600 area
    // from 0, 0 the side is 300 and the origin 250, 150.
    const double side = std::min(visible.width() / 2, visible.height() / 2);
    const QPointF centre = visible.center();
    auto *text = new CFTCircleText(centre.x() - side / 2, centre.y() - side / 2, nullptr);
    text->SetOrigin(centre.x() - side / 2, centre.y() - side / 2);
    text->SetSize(side, side);
    UndoStep step(m_controller->undoManager());
    m_controller->insertNewObject(text);
}
