#pragma once

// fontconfig reads its configuration the first time anything asks it for a font: every file of
// /etc/fonts parsed and the font caches mapped, some 8 ms of a launch here, and the font
// database, and with it the first text a window measures, waits for it. start() has it read on a
// thread of its own, from the start of main(), while the libraries are set up and the
// application object is made; wait() returns once it is read (at once where start() was never
// called). fontconfig keeps one configuration per process, made once, and is safe to call from
// any thread: whoever asks for a font meanwhile gets the same one.
//
// fontconfig is opened by name at run time (the platform library links no part of it): where it
// is missing, start() does nothing and the fonts are read as they would be without it.
namespace FontConfigAhead {

void start();
void wait();

} // namespace FontConfigAhead
