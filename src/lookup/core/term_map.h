#pragma once
// Source term -> target term, one entry per distinct source term, in the order the entries were
// first added; adding a source term again replaces its target and keeps its place.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tess::lookup {

struct TermPair {
    QString source;
    QString target;
    friend bool operator==(const TermPair&, const TermPair&) = default;
};

class TermMap {
public:
    void insert(const QString& source, const QString& target) {
        const auto it = m_index.constFind(source);
        if (it != m_index.constEnd()) {
            m_pairs[*it].target = target;
            return;
        }
        m_index.insert(source, m_pairs.size());
        m_pairs.append({source, target});
    }
    const QList<TermPair>& pairs() const { return m_pairs; }
    QStringList sources() const {
        QStringList out;
        out.reserve(m_pairs.size());
        for (const TermPair& p : m_pairs) out.append(p.source);
        return out;
    }
    bool contains(const QString& source) const { return m_index.contains(source); }
    QString value(const QString& source) const {
        const auto it = m_index.constFind(source);
        return it == m_index.constEnd() ? QString() : m_pairs[*it].target;
    }
    qsizetype size() const { return m_pairs.size(); }
    bool isEmpty() const { return m_pairs.isEmpty(); }
    friend bool operator==(const TermMap& a, const TermMap& b) { return a.m_pairs == b.m_pairs; }

    // {'source': 'target', ...}, for log lines.
    QString describe() const;

private:
    QList<TermPair> m_pairs;
    QHash<QString, qsizetype> m_index;
};

}  // namespace tess::lookup
