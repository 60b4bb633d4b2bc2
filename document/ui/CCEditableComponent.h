#pragma once

#include "document/AComponent.h"
#include "widgets/IArrayController.h"

// The wrapper class the application makes: the wrapper core, plus the bracket the selection
// controller sends to the wrappers of groups around an edit of their members.
class CCEditableComponent : public AComponent, public SubcomponentsEditing
{
    Q_OBJECT
public:
    explicit CCEditableComponent(CFTComponent *component) : AComponent(component) {}

    void willSetForSubcomponents() override { CComponent::willSetForSubcomponents(); }
    void didSetForSubcomponents() override { CComponent::didSetForSubcomponents(); }

    // Makes every wrapper of this process one of these (the application calls it at start).
    static void install();
};
