#pragma once
// The style map: formatting-tag number -> the run-properties XML of the DOCX run the tag stands
// for. Entries keep the order they were first inserted in; inserting an existing number replaces
// its text in place (the behaviour of an insertion-ordered dictionary).

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace tess {

class StyleMap {
public:
    using Entry = QPair<int, QString>;

    void insert(int number, const QString& runProperties);
    bool contains(int number) const { return m_index.contains(number); }
    QString value(int number) const;  // empty text when absent
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear();
    const QList<Entry>& entries() const { return m_entries; }

    bool operator==(const StyleMap& other) const { return m_entries == other.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<int, qsizetype> m_index;
};

}  // namespace tess
