#pragma once
// What the statistics measured of each cell text, remembered compactly so that a table of a
// million rows can be counted again at once after an edit. Each text is kept whole, as the key
// it is found by (one byte a character when every character fits in Latin-1), together with its
// measures and the ids of its words, as one packed record in large blocks; an open-addressing
// index of 8-byte slots finds the records. A hash table of QStrings to small structures took about
// four times the memory for the same texts.

#include <QList>
#include <QStringView>
#include <memory>
#include <vector>

namespace tess::stats {

class MeasuredTexts {
public:
    struct Measures {
        bool content = false;
        quint64 characters = 0;
        quint64 letters = 0;
        quint64 spaces = 0;
        quint64 words = 0;             // repeats included
        const uchar* wordIds = nullptr;  // `words` ids, packed: read them with forEachWord
    };

    MeasuredTexts();
    ~MeasuredTexts();
    MeasuredTexts(const MeasuredTexts&) = delete;
    MeasuredTexts& operator=(const MeasuredTexts&) = delete;

    static size_t hashOf(QStringView text);

    // The measures of `text` (hash: hashOf(text)) into `out` (when given), noted as used in
    // count `count`; false when the text is not remembered.
    bool find(QStringView text, size_t hash, quint32 count, Measures* out);
    // Remembers `text` as used in count `count`; returns the measures as stored.
    Measures insert(QStringView text, size_t hash, quint32 count, const Measures& measures, const QList<int>& wordIds);
    // Lets go of every text not used in count `count`.
    void keepOnly(quint32 count);
    void clear();
    qsizetype size() const { return m_size; }

    template <typename Fn>
    static void forEachWord(const Measures& m, Fn&& fn) {
        const uchar* p = m.wordIds;
        for (quint64 i = 0; i < m.words; ++i) fn(readNumber(p));
    }

private:
    static quint64 readNumber(const uchar*& p);

    uchar* recordAt(quint64 location) const;
    quint64 store(const uchar* bytes, size_t size);
    void placeInIndex(std::vector<quint64>& index, quint64 slot, size_t hash) const;
    void grow();
    size_t hashOfRecord(const uchar* record);

    std::vector<std::unique_ptr<uchar[]>> m_blocks;
    size_t m_current = 0;        // the block new records go to
    size_t m_currentUsed = 0;    // bytes of it in use
    std::vector<quint64> m_slots;  // 0: empty; else the record's location + 1, and a tag of its hash
    qsizetype m_size = 0;
    std::vector<uchar> m_scratch;  // a record while it is put together
    QString m_wide;                // a Latin-1 text widened again, to hash it
};

}  // namespace tess::stats
