#pragma once

class InspectorController;

// The shared layer's sections, one file each.
// "geometryView", "alignmentView"
void InspectorRegisterGeometrySections();
// "fillHeaderView", "fillColorView", "fillImageView", "fillGradHeadView", "fillGradRadialView",
// "fillGradLinerView", "fillGradTailView", "lineView", "shadowView"
void InspectorRegisterFillSections();
// "imageView" and the merge-source sections
void InspectorRegisterImageSections();
