#pragma once

class CCDDiscPrintProgressWindow;

// The start-up's piece of direct-to-disc printing: the printers (the LightScribe host library,
// the Labelflash driver) and their progress windows.
class CCDDiscPrintUI
{
public:
    static void install();
    // The progress window of LightScribe (0) or Labelflash (1) prints, made when first needed;
    // none before install.
    static CCDDiscPrintProgressWindow *progressWindow(int kind);
};
