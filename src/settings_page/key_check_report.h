#pragma once
// How a page reports a key check: a failed one writes its log line and shows its modal box
// (through the prompts layer, parented to `parent`) before the caller goes on.
//
//   if (!reportKeyCheck(this, KeyVerifier().verifySapling(key))) { /* switch back off */ }

#include "settings_page/core/key_verifier.h"

class QWidget;

namespace tess {

// True for a valid key; otherwise logs check.logLine(), shows the box and returns false.
bool reportKeyCheck(QWidget* parent, const KeyCheck& check);

}  // namespace tess
