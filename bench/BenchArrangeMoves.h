#pragma once

// What the align and distribute benchmarks measure the window's commands against: the same
// moves made on the model alone.

#include "model/CFTComponent.h"

#include <algorithm>
#include <cstddef>
#include <random>

// Puts `shapes` at places and of sizes drawn from `seed` (4 to 30 points, within 300 of the
// page's corner), the same each time.
inline void scatterShapes(const FTComponentList &shapes, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(0, 300), size(4, 30);
    for (CFTComponent *shape : shapes) {
        shape->SetOrigin(x(random), x(random));
        shape->SetSize(size(random), size(random));
    }
}

// Align Left, then Distribute Spacing vertically, of `shapes` on the model alone (no wrapper, no
// undo, no notice): answers the last edge placed.
inline double alignLeftAndDistributeOnModel(const FTComponentList &shapes)
{
    double left = shapes.front()->GetOriginX();
    for (CFTComponent *c : shapes)
        left = std::min(left, c->GetOriginX());
    for (CFTComponent *c : shapes)
        c->SetOrigin(left, c->GetOriginY());
    FTComponentList sorted = shapes;
    std::sort(sorted.begin(), sorted.end(),
              [](const CFTComponent *p, const CFTComponent *q) { return p->GetOriginY() < q->GetOriginY(); });
    double inner = 0;
    for (std::size_t i = 1; i + 1 < sorted.size(); ++i)
        inner += sorted[i]->GetSizeY();
    const double gap = (sorted.back()->GetOriginY() - sorted.front()->GetOriginY() - sorted.front()->GetSizeY() - inner)
                       / double(sorted.size() - 1);
    double edge = sorted.front()->GetOriginY() + sorted.front()->GetSizeY();
    for (std::size_t i = 1; i + 1 < sorted.size(); ++i) {
        sorted[i]->SetOrigin(sorted[i]->GetOriginX(), edge + gap);
        edge += gap + sorted[i]->GetSizeY();
    }
    return edge;
}
