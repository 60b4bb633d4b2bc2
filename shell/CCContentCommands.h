#pragma once

// Registers with the application's menu bar the commands that bring content into the front
// document window and check it: Insert > Image > From File and Generate Random, Insert >
// Circular Text, the circular arrangement keys of Arrange > Distribute, and Edit > Spelling.
namespace CCContentCommands {
void registerWithMenuBar();
}
