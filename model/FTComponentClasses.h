#pragma once

// Registers the makers of the component classes of this folder (shapes, pictures, texts,
// smart and iterated fields, address text) with the component factory. Called once at start-up
// by the application (and by programs that read documents); calling it again registers the
// same makers again. It also
// gives the view engine's creating tools (rectangle, circle, line, circular text) these classes.
void FTRegisterComponentClasses();
