/*
 * Gets a pair of language codes from the user and lets it through only when checkCodes accepts it.
 * ensureTagCodes is the gate for codes already set: valid ones pass silently, others lead to a
 * warning, a new question and a hand-over of the answer to the caller.
 */
#include "termbase/code_questions.h"

#include "app/prompts.h"
#include "termbase/core/term_rows.h"

namespace tess::termbase {

std::optional<CodePair> askTagCodes(QWidget* dialogParent, QWidget* boxParent, const CodeQuestion& source,
                                    const CodeQuestion& target, const QString& sourceNow, const QString& targetNow) {
    const auto sourceAnswer = prompts::current().getText({dialogParent, source.title, source.label, sourceNow});
    if (!sourceAnswer) return std::nullopt;
    const auto targetAnswer = prompts::current().getText({dialogParent, target.title, target.label, targetNow});
    if (!targetAnswer) return std::nullopt;
    // Checked only once both questions are answered. A blank answer becomes Source or Target,
    // which pass as tags themselves: letters only, at most eight.
    const QString sourceCode = codeFromAnswer(*sourceAnswer, QStringLiteral("Source"));
    const QString targetCode = codeFromAnswer(*targetAnswer, QStringLiteral("Target"));
    if (const Status checked = checkCodes(sourceCode, targetCode); !checked) {
        prompts::warning(boxParent, checked.errorMessage());
        return std::nullopt;
    }
    return CodePair{sourceCode, targetCode};
}

bool ensureTagCodes(QWidget* boxParent, const QString& sourceNow, const QString& targetNow,
                    const std::function<std::optional<CodePair>(const QString&, const QString&)>& ask,
                    const std::function<void(const QString&, const QString&)>& apply) {
    const Status codes = checkCodes(sourceNow, targetNow);
    if (codes) return true;
    prompts::warning(boxParent, codes.errorMessage() + QStringLiteral("\n\n") + kTbxNeedsTagCodes);
    // The answer is applied without another check, so `ask` must return only pairs that passed
    // checkCodes, as askTagCodes does.
    const auto answered = ask(sourceNow, targetNow);
    if (!answered) return false;
    apply(answered->first, answered->second);
    return true;
}

}  // namespace tess::termbase
