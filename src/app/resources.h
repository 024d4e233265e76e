#pragma once

namespace tess {
// Registers the compiled-in images (":assets/..."). Safe to call more than once.
void registerResources();

// Lets the pixmap cache hold every decoded built-in image (needs a GUI application object).
void keepDecodedImages();
}
