#pragma once

#include "mainwindow/CCWindowCommands.h"
#include "model/CFTComponent.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QVariant>

class CCMainWindowController;

// Arranging the selection around the centre of the shown page, which is where a disc label's
// centre lies, and the circular tools:
//
// - "angleOfSelectedComponentsCenterFromDocumentsCenter": the angle (radians in [0, 2 pi), y
//   downwards as on the page) at which the centre of the selection lies seen from the page
//   centre; writing it turns the whole selection about the page centre to that angle.
// - "circularAlignMiddle": spreads the selected objects at equal angles, the first on the
//   positive x axis, each keeping its distance and turning with its position.
// - "circularSpacing": gives every selected object the average distance from the centre.
//
// Reading the two commands answers null with two or more objects selected and the
// not-applicable marker otherwise; writing runs them, each as one undo step. Attached to every
// new window once `attachToWindows` has run (the program's start-up).
class CCCircularCommands : public CCWindowCommands
{
    Q_OBJECT
public:
    static void attachToWindows();
    // The module attached to the controller; null when none is.
    static CCCircularCommands *of(CCMainWindowController *controller);
    static const QStringList &circularKeys();
    static bool isKey(const QString &key) { return circularKeys().contains(key); }
    QStringList keys() const override { return circularKeys(); }
    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;

    // The centre of the selection's corners (the area centroid of their convex hull; the
    // centre of their bounds when the hull has no area); false without a selection.
    bool selectionCentre(QPointF *centre) const;
    QVariant angleOfSelection() const;
    void setAngleOfSelection(double angle);
    void alignMiddle();
    void spaceEqually();

    // A circular text filling a square of half the visible area's smaller side, centred in it.
    void insertCircleText();
    void insertCircleText(const QRectF &visible);

private:
    explicit CCCircularCommands(CCMainWindowController *controller);
    FTComponentList selection() const;
    QPointF pageCentre() const;
    void announce();

    QPointer<CCMainWindowController> m_controller;
};
