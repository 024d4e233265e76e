#pragma once
// The token-set ratio of one pair of texts without per-call allocations: normalisation into
// reused buffers, words as ranges sorted by a packed prefix key, one merge of the two sorted word
// lists, and a bit-parallel longest common subsequence only when the word lengths cannot decide.
// The rules are those of similarity.h.

#include <QStringView>

#include <string>
#include <string_view>

namespace tess::sim::detail {

// The normalisation of the token-set ratio written into `out` (its storage is reused); returns the
// trimmed text, a view into `out`.
std::u32string_view normalizeTokensInto(QStringView text, std::u32string& out);
std::u32string_view normalizeTokensInto(std::u32string_view text, std::u32string& out);

int tokenSetRatioOf(QStringView a, QStringView b);
int tokenSetRatioOf(std::u32string_view a, std::u32string_view b);

}  // namespace tess::sim::detail
