#include "mt/auto_translation.h"

#include "app/prompts.h"
#include "app/workspace.h"

namespace tess {

AutoTranslation::AutoTranslation(Workspace& w) : workspace(w) {}

void AutoTranslation::auto_translate() {
    prompts::info(workspace.window, QStringLiteral("Machine pre-translation is not available yet."));
}

}  // namespace tess
