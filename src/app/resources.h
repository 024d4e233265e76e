#pragma once

namespace tess {
// Registers the compiled-in images (":assets/..."). Safe to call more than once.
void registerResources();
}
