#pragma once
// The formatting-tag style map: tag number -> run-properties XML, kept in the order the entries
// were first inserted. A project's styles.xml read with ids out of order is written back in the
// order it was read, and a document's runs are listed in reading order. Replacing an entry keeps
// its place. Iteration yields the values, and iterators give key() and value(), as QMap's do.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <initializer_list>
#include <utility>

namespace tess {

class StyleMap {
    using Entries = QList<QPair<int, QString>>;

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = const QString*;
        using reference = const QString&;

        const_iterator() = default;
        explicit const_iterator(Entries::const_iterator it) : m_it(it) {}
        int key() const { return m_it->first; }
        const QString& value() const { return m_it->second; }
        const QString& operator*() const { return m_it->second; }
        const QString* operator->() const { return &m_it->second; }
        const_iterator& operator++() {
            ++m_it;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++m_it;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_it == other.m_it; }
        bool operator!=(const const_iterator& other) const { return m_it != other.m_it; }

    private:
        Entries::const_iterator m_it;
    };
    using iterator = const_iterator;

    StyleMap() = default;
    StyleMap(std::initializer_list<std::pair<int, QString>> entries) {
        for (const auto& [key, value] : entries) insert(key, value);
    }

    // A new key goes to the end; an existing key keeps its place and takes the new value.
    void insert(int key, const QString& value) {
        if (const auto at = m_index.constFind(key); at != m_index.constEnd()) {
            m_entries[*at].second = value;
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append({key, value});
    }
    bool remove(int key) {
        const auto at = m_index.constFind(key);
        if (at == m_index.constEnd()) return false;
        m_entries.removeAt(*at);
        reindex();
        return true;
    }
    void clear() {
        m_entries.clear();
        m_index.clear();
    }

    bool contains(int key) const { return m_index.contains(key); }
    QString value(int key, const QString& fallback = QString()) const {
        const auto at = m_index.constFind(key);
        return at == m_index.constEnd() ? fallback : m_entries.at(*at).second;
    }
    const_iterator constFind(int key) const {
        const auto at = m_index.constFind(key);
        return at == m_index.constEnd() ? constEnd() : const_iterator(m_entries.cbegin() + *at);
    }
    const_iterator find(int key) const { return constFind(key); }
    QList<int> keys() const {
        QList<int> out;
        out.reserve(m_entries.size());
        for (const auto& entry : m_entries) out.append(entry.first);
        return out;
    }

    qsizetype size() const { return m_entries.size(); }
    qsizetype count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool empty() const { return m_entries.isEmpty(); }

    const_iterator begin() const { return const_iterator(m_entries.cbegin()); }
    const_iterator end() const { return const_iterator(m_entries.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // Copies share their entries until one of them changes, as Qt's containers do.
    bool isSharedWith(const StyleMap& other) const { return m_entries.isSharedWith(other.m_entries); }

    // Equal when they hold the same entries in the same order.
    friend bool operator==(const StyleMap& a, const StyleMap& b) { return a.m_entries == b.m_entries; }
    friend bool operator!=(const StyleMap& a, const StyleMap& b) { return !(a == b); }

private:
    void reindex() {
        m_index.clear();
        for (qsizetype i = 0; i < m_entries.size(); ++i) m_index.insert(m_entries.at(i).first, i);
    }

    Entries m_entries;
    QHash<int, qsizetype> m_index;
};

}  // namespace tess
