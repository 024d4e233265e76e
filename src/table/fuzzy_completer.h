#pragma once
// The candidate list behind the cell editor's term completion: the target terms of every term pair
// whose source term contains a word of the typed text, ignoring case.

#include "table/core/completion.h"

#include <QCompleter>
#include <QStringList>

class QSortFilterProxyModel;
class QStringListModel;

namespace tess {

class FuzzyCompleter : public QCompleter {
    Q_OBJECT
public:
    explicit FuzzyCompleter(const lookup::TermPairs& terms, QObject* parent = nullptr);

    // Replaces the candidate list for `prefix` and makes its first row current.
    void update_completions(const QString& prefix);

    lookup::TermPairs terms;
    QStringList source_words;  // lower-cased source terms, one per pair
    QStringList target_words;
    QStringListModel* model;
    QSortFilterProxyModel* proxy_model;
};

}  // namespace tess
