/*
 * Start-up wiring: installs the document links, the font panel and the maker of component
 * wrappers.
 */
#include "document/ui/CCEditableComponent.h"

#include "document/ui/CCFontPanel.h"

void CCEditableComponent::install()
{
    CCInstallDocumentLinks();
    CCFontPanel::install();
    CComponent::setWrapperMaker([](CFTComponent *component) -> CComponent * { return new CCEditableComponent(component); });
}
