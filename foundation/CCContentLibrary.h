#pragma once

// The content library the clip art comes from (CCEnvironment::contentLibraryPath): a shared
// library is taken when its keyword index is over 1,000,000 bytes and its property file
// ("clipart.idx.prop") begins with the index's stamp (the eight bytes after the index's own
// first eight); else the program's own.
namespace CCContentLibrary {

// The shared library's keyword index proved damaged when it was opened: from now on the
// content library is the program's own (contentLibraryPath answers resourcePath).
void refuseSharedLibrary();

} // namespace CCContentLibrary
