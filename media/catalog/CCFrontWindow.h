#pragma once

class CCMainWindowController;

// The document window the media tools act on: the main one, else (while a tool window or its
// open panel has the focus) the front document's. Null without a document window.
CCMainWindowController *CCFrontWindow();
