#pragma once
// The two language-code questions of the termbase and aligner pages, and the check that the
// codes are language tags (they end up as xml:lang of TBX and TMX files). The pages differ only
// in the titles and labels of their questions.

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace tess::termbase {

using CodePair = std::pair<QString, QString>;

struct CodeQuestion {
    QString title;
    QString label;
};

// Asks for both codes (prefilled with the current ones), checked as language tags that differ;
// none when either question is cancelled or a code is refused (after a warning on boxParent).
std::optional<CodePair> askTagCodes(QWidget* dialogParent, QWidget* boxParent, const CodeQuestion& source,
                                    const CodeQuestion& target, const QString& sourceNow, const QString& targetNow);

// True when the current codes are language tags. Otherwise says why, asks again through `ask`
// and hands what it answers to `apply`; false when that is cancelled or refused.
bool ensureTagCodes(QWidget* boxParent, const QString& sourceNow, const QString& targetNow,
                    const std::function<std::optional<CodePair>(const QString&, const QString&)>& ask,
                    const std::function<void(const QString&, const QString&)>& apply);

}  // namespace tess::termbase
