#pragma once

#include "foundation/FTObjectsGeometry.h"
#include "model/CFTComponent.h"

// Several components bound into one object that moves, resizes, rotates and flips as a whole.
// Its frame is computed from its children (cached until a change), it draws by drawing them,
// and every geometric change is passed on to them. Groups nest.
//
// The group owns its children and destroys them with itself; a group that must not (ungrouped
// and kept for undo) has its list emptied first with setComponents.
class CFTGroup : public CFTComponent
{
public:
    explicit CFTGroup(const FTComponentList &components);
    ~CFTGroup() override;

    const FTComponentList &getComponents() const { return m_components; }
    // Replaces the child list; the previous children are not destroyed.
    void setComponents(const FTComponentList &components);
    void setInvalidateCachedBounds(bool invalid) { m_boundsInvalid = invalid; }
    bool invalidateCachedBounds() const { return m_boundsInvalid; }
    // The unrotated frame whose rotation by the group's angle about its centre encloses the
    // children.
    QRectF bounds() const;
    void applyAngleToComponents(double angle, FTPoint centre);
    void setGeomForComp(const FTOldObjectsGeometry &geometry, CFTComponent *child);

    // Whether `component` is a child of this group or of a group nested in it.
    bool containsDescendant(const CFTComponent *component) const;

    // The distinct snap values of every child, nested groups included, in ascending order.
    int getXSnapArrayFrom(float *out) const override;
    int getYSnapArrayFrom(float *out) const override;
    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return 25; }
    void SetOrigin(double x, double y) override;
    double GetOriginX() const override { return bounds().x(); }
    double GetOriginY() const override { return bounds().y(); }
    void SetSize(double w, double h) override;
    double GetSizeX() const override { return bounds().width(); }
    double GetSizeY() const override { return bounds().height(); }
    bool canHaveSize(double w, double h) const override;
    bool canRotate() const override;
    void SetAngle(double a) override;
    bool canFlipX() const override;
    void setFlipX(bool flip) override;
    bool canFlipY() const override;
    void setFlipY(bool flip) override;
    void Draw(const CDDDrawer *drawer, bool selected, bool b, bool output) override;
    void DrawSelection(CDDDrawer *drawer, const CFTCoreView *view) override;
    CFTComponent *PickMe(double x, double y, bool &flag, double tol, actionType &action, int n) override;
    int PickMyDot(double x, double y, double tol) override;
    void MoveDot(int &dot, double dx, double dy, const CFTCoreView *view) override;
    bool isIntersectRect(double x1, double y1, double x2, double y2) override;
    void ModifyVectorForConstrain(int dot, double *dx, double *dy, int modifierFlags) override;
    FTComponentList GetRespondingComponents(ft_situation situation) override;
    void AppendRespondingComponents(ft_situation situation, FTComponentList &out) override;
    void didSetForSubcomponents() override { m_boundsInvalid = true; }

private:
    static constexpr int kSnapScratch = 16;

    void mirrorChildren(double sx, double sy);
    // Appends the snap values of every leaf below the group (x or y), unsorted.
    void appendSnapValues(std::vector<float> &values, bool x) const;

    // The values collected for each axis (x, y) in the snap pass that asked last: a pass asks
    // for the count and then for the values, and the second question must not collect again.
    struct SnapCache
    {
        unsigned long long pass = 0;
        std::vector<float> values;
    };
    const std::vector<float> &snapValues(bool x) const;

    FTComponentList m_components;
    mutable SnapCache m_snapCache[2];
    mutable bool m_boundsInvalid = true;
    mutable QRectF m_bounds;
};
