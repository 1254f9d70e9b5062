#pragma once

// The picture handlers the program reads and writes with (PNG, JPEG, GIF,
// TIFF), added once by whoever needs a picture first: the windows at
// start-up, or a reader of pictures in a tool that never opens a window.

namespace core {

// Adds every handler still missing; a second call, or one after a handler
// went, logs nothing.
void EnsureImageHandlers();

}  // namespace core
