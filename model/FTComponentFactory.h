#pragma once

class CFTComponent;

// The class-identifier table of the component factory (CFTComponent::SerializeFromArchive).
//
// The group is built in. Every other component class registers its maker under its class
// identifier when its library starts (FTRegisterComponentClass); a maker receives the
// template component whose style the new object copies (may be null). The factory itself
// handles the records of earlier documents: "Separator" (id 2) is made by the maker of id 2
// after its colour was moved to the outline, and "Text" (id 3) by the maker of the class its
// text category names (27 iPhoto title, otherwise the address text, id 9).
using FTComponentMaker = CFTComponent *(*)(const CFTComponent *templateComponent);

// Registers (or, with null, removes) the maker of a class identifier; answers the previous one.
FTComponentMaker FTRegisterComponentClass(int classID, FTComponentMaker maker);
FTComponentMaker FTComponentMakerFor(int classID);
