// Line input without the console's own line editing.
#pragma once

#include <string>

namespace golf {

struct Core;

// The set-up's editor: echo on the screen path, Backspace and Left delete,
// at most 11 characters kept, Enter returns exactly 8 characters (cut or
// filled with blanks).
std::string readEntryLine(Core& core);

// The console's ordinary line input: echo at the visible cursor in the
// current colours, Backspace deletes, Enter ends (no line end is written);
// function and cursor keys are ignored, and so is any character beyond
// `maxLength` (no limit unless given). Returns the line as typed.
std::string readConsoleLine(Core& core,
                            std::size_t maxLength = std::string::npos);

}  // namespace golf
