#include "document/ui/CCEditableComponent.h"

void CCEditableComponent::install()
{
    CCInstallDocumentLinks();
    CComponent::setWrapperMaker([](CFTComponent *component) -> CComponent * { return new CCEditableComponent(component); });
}
