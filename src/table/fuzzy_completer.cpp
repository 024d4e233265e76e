/*
 * Feeds a popup completer from a string list that each update refills from the term pairs; the
 * completer reads that list through a proxy model.
 */
#include "table/fuzzy_completer.h"

#include <QAbstractItemView>
#include <QSortFilterProxyModel>
#include <QStringListModel>

namespace tess {

FuzzyCompleter::FuzzyCompleter(const lookup::TermPairs& terms_, QObject* parent)
    : QCompleter(QStringList(), parent), terms(terms_) {
    source_words = lookup::lowerSourceTerms(terms);
    for (const auto& p : terms) target_words.append(p.second);
    model = new QStringListModel(target_words, this);
    proxy_model = new QSortFilterProxyModel(this);
    proxy_model->setSourceModel(model);
    setModel(proxy_model);
    setCompletionMode(QCompleter::PopupCompletion);
    setCaseSensitivity(Qt::CaseInsensitive);
}

void FuzzyCompleter::update_completions(const QString& prefix) {
    model->setStringList(lookup::completionCandidates(terms, prefix));
    // Comes after the refill, which resets the model and with it the current row.
    popup()->setCurrentIndex(completionModel()->index(0, 0));
}

}  // namespace tess
