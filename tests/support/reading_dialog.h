#pragma once
// Watching an opener read its file: the answer for the progress dialog that runs while the file
// is parsed notes what it saw, then lets the dialog run until the reading worker ends.

#include "support/fake_prompts.h"

#include <functional>

class QDialog;

namespace tess::test {

struct ReadingDialog {
    bool reading = false;          // the dialog followed a reading worker (no loader) with a busy bar
    qsizetype boxesBefore = -1;    // message boxes shown before it
};

std::function<int(QDialog&)> watchReadingDialog(ReadingDialog& seen, const FakePrompts& prompts);

}  // namespace tess::test
