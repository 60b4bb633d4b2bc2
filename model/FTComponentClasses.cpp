// The class-identifier table entries of the components of this folder.

#include "model/FTComponentClasses.h"

#include "model/CFTAddressText.h"
#include "model/CFTBoxField.h"
#include "model/CFTCircleText.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTDefComponent.h"
#include "model/CFTCounterField.h"
#include "model/CFTFileField.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPhotoTitleFields.h"
#include "model/CFTPicture.h"
#include "model/CFTSmartField.h"
#include "model/CFTTextExt.h"
#include "model/FTComponentFactory.h"

namespace {

// Serves the classes that can be built from a template component alone; the pointer is passed on
// unchanged, and the caller receives a raw pointer to a new object. A class whose constructor
// needs other arguments gets its own lambda in the table below.
template <class T>
CFTComponent *make(const CFTComponent *tmpl)
{
    return new T(tmpl);
}

// The components the view engine's creating tools place.
CFTComponent *makeForTool(toolMode tool, const CFTCoreDoc *document)
{
    // With no document the style is null, and the shapes below are then constructed from a null
    // template.
    const CFTComponent *boxStyle = document ? document->getDefComponentBox() : nullptr;
    switch (tool) {
    case kToolRectangle:
    case kToolCircle: {
        auto *shape = new CFTFilledBasicShape(boxStyle);
        // Set after construction, so the tool decides the kind whatever the box style holds:
        // kToolRectangle gives 1, kToolCircle gives 17.
        shape->setType(tool == kToolRectangle ? 1 : 17);
        return shape;
    }
    case kToolLine: {
        auto *line = new CFTBoxField(boxStyle);
        line->setType(38);
        return line;
    }
    case kToolCircleText:
        return new CFTCircleText(0, 0, document ? document->getDefComponentText() : nullptr);
    // Any other tool yields null, so the caller must check the result before using it.
    default:
        return nullptr;
    }
}

void setRightTextDirection(CFTComponent *component, bool upper)
{
    // The cast gives null for a null component or another class, and the call then does nothing.
    if (auto *circle = dynamic_cast<CFTCircleText *>(component))
        circle->SetRightTextDirection(upper);
}

} // namespace

void FTRegisterComponentClasses()
{
    {
        // A stored box field comes back as a filled basic shape of the same kind.
        FTRegisterComponentClass(CFTBoxField::kClassID, make<CFTFilledBasicShape>);
        // The line of earlier documents.
        FTRegisterComponentClass(2, [](const CFTComponent *tmpl) -> CFTComponent * {
            auto *line = new CFTBoxField(tmpl);
            // The same type the line tool sets, so both ways of making a line agree; change them
            // together.
            line->setType(38);
            return line;
        });
        FTRegisterComponentClass(CFTPicture::kClassID, [](const CFTComponent *) -> CFTComponent * {
            return new CFTPicture();
        });
        FTRegisterComponentClass(CFTFilledBasicShape::kClassID, make<CFTFilledBasicShape>);
        FTRegisterComponentClass(CFTCircleText::kClassID, make<CFTCircleText>);
        FTRegisterComponentClass(CFTAddressText::kClassID, make<CFTAddressText>);
        FTRegisterComponentClass(CFTCounterField::kClassID, make<CFTCounterField>);
        FTRegisterComponentClass(CFTFileField::kClassID, make<CFTFileField>);
        FTRegisterComponentClass(CFTSmartField::kClassID, make<CFTSmartField>);
        // The template is ignored: the constructor wants a rectangle, so each new box starts at 0,
        // 0 and measures 240 by 180.
        FTRegisterComponentClass(CFTTextExt::kClassID, [](const CFTComponent *) -> CFTComponent * {
            return new CFTTextExt(0, 0, 240, 180);
        });
        FTRegisterComponentClass(27, make<CFTiPhotoTitleField>);
        FTRegisterComponentClass(28, make<CFTApertureTitleField>);
        FTRegisterComponentClass(29, make<CFTPhotosTitleField>);
        // On the left are the view engine's hooks, on the right the functions above; a repeated
        // call assigns the same values.
        FTViewCreation::makeForTool = makeForTool;
        FTViewCreation::setRightTextDirection = setRightTextDirection;
    }
}
