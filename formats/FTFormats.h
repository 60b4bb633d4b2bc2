#pragma once

// Called once at start-up by every program that reads documents: installs what the document
// model needs of this library (the converter of fold lines of the older form). Reads no
// database: each is read on its first use.
void FTRegisterFormats();
