/*
 * Keeps texts with their measures and word ids as packed records in large blocks, found through an
 * open-addressing hash index. find() and insert() take the hash that hashOf() gives for the text,
 * and insert() is meant for a text that find() missed. Both stamp the record with the caller's
 * count; keepOnly() later copies the records bearing one count into fresh blocks and drops the
 * rest. The wordIds pointers handed out point into the blocks, so they end with keepOnly() or
 * clear().
 */
#include "stats/core/measured_texts.h"

#include <QHash>
#include <cstring>

// A record, packed in a block:
//   u32 the count that last used it
//   number  length of the text in characters (UTF-16 units) << 1 | 1 when stored as Latin-1
//   the text, one byte or two (UTF-16, native order) a unit
//   number  characters, number letters, number spaces
//   number  words << 1 | 1 for a content segment
//   number  one word id per word
// Numbers are unsigned LEB128: seven bits a byte, low bits first.

namespace tess::stats {

namespace {

constexpr int kBlockBits = 20;
constexpr size_t kBlockSize = size_t(1) << kBlockBits;
// As records in shared blocks stay below this size, the tail left unused when a block fills up is
// under 256 KiB.
constexpr size_t kOwnBlock = kBlockSize / 4;  // records at least this large get a block of their own
constexpr int kLocationBits = 40;
constexpr quint64 kLocationMask = (quint64(1) << kLocationBits) - 1;
constexpr size_t kFirstSlots = 1024;

// A slot holds the top 24 bits of the hash above a 40-bit location plus one. Zero marks a free
// slot, which is why location 0 is kept as 1.
quint64 tagOf(size_t hash) { return (quint64(hash) >> kLocationBits) << kLocationBits; }

// 300 becomes 0xAC 0x02: its low seven bits with the continuation bit set, then the remaining 2.
void writeNumber(std::vector<uchar>& out, quint64 v) {
    while (v >= 0x80) {
        out.push_back(uchar(v | 0x80));
        v >>= 7;
    }
    out.push_back(uchar(v));
}

bool fitsLatin1(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF) return false;
    return true;
}

// Slots for `records` at most seven tenths full.
size_t slotsFor(qsizetype records) {
    // 716 records fit 1024 slots (7160 <= 7168), while 717 need 2048. The count stays a power of
    // two because probing masks the hash with the size minus one.
    size_t count = kFirstSlots;
    while (size_t(records) * 10 > count * 7) count *= 2;
    return count;
}

}  // namespace

MeasuredTexts::MeasuredTexts() = default;
MeasuredTexts::~MeasuredTexts() = default;

size_t MeasuredTexts::hashOf(QStringView text) { return qHash(text, 0); }

// Leaves p just after the number, so successive calls read successive fields. p must stand at a
// number's first byte, as only a byte with its top bit clear ends the loop.
quint64 MeasuredTexts::readNumber(const uchar*& p) {
    quint64 v = 0;
    for (int shift = 0;; shift += 7) {
        const uchar b = *p++;
        v |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
}

uchar* MeasuredTexts::recordAt(quint64 location) const {
    return m_blocks[size_t(location >> kBlockBits)].get() + (location & (kBlockSize - 1));
}

quint64 MeasuredTexts::store(const uchar* bytes, size_t size) {
    if (size >= kOwnBlock) {
        m_blocks.push_back(std::make_unique_for_overwrite<uchar[]>(size));
        std::memcpy(m_blocks.back().get(), bytes, size);
        // The offset is 0, so a record longer than kBlockSize still has a location that fits the
        // 20 offset bits.
        return quint64(m_blocks.size() - 1) << kBlockBits;
    }
    if (m_blocks.empty() || m_currentUsed + size > kBlockSize) {
        m_blocks.push_back(std::make_unique_for_overwrite<uchar[]>(kBlockSize));
        m_current = m_blocks.size() - 1;
        m_currentUsed = 0;
    }
    std::memcpy(m_blocks[m_current].get() + m_currentUsed, bytes, size);
    const quint64 location = (quint64(m_current) << kBlockBits) | m_currentUsed;
    m_currentUsed += size;
    Q_ASSERT(location < kLocationMask);
    return location;
}

// Probes linearly from the hash's low bits. The index needs a free slot, or the loop would not
// end.
void MeasuredTexts::placeInIndex(std::vector<quint64>& index, quint64 slot, size_t hash) const {
    const size_t mask = index.size() - 1;
    size_t i = hash & mask;
    while (index[i]) i = (i + 1) & mask;
    index[i] = slot;
}

// Rebuilding an index needs the low hash bits, which a slot does not keep. Latin-1 text is widened
// to UTF-16 first, so that the result equals the hash its text had on insertion.
size_t MeasuredTexts::hashOfRecord(const uchar* record) {
    const uchar* p = record + sizeof(quint32);
    const quint64 header = readNumber(p);
    const qsizetype length = qsizetype(header >> 1);
    if (!(header & 1)) {
        // Unaligned in the block: copied before it is read as UTF-16.
        m_wide.resize(length);
        std::memcpy(m_wide.data(), p, size_t(length) * 2);
    } else {
        m_wide.resize(length);
        QChar* out = m_wide.data();
        for (qsizetype i = 0; i < length; ++i) out[i] = QChar(p[i]);
    }
    return hashOf(m_wide);
}

bool MeasuredTexts::find(QStringView text, size_t hash, quint32 count, Measures* out) {
    if (m_slots.empty()) return false;
    const size_t mask = m_slots.size() - 1;
    const quint64 tag = tagOf(hash);
    for (size_t i = hash & mask; m_slots[i]; i = (i + 1) & mask) {
        const quint64 slot = m_slots[i];
        // A different tag rules the record out without reading it; an equal one proves nothing, so
        // length and text are compared next.
        if ((slot & ~kLocationMask) != tag) continue;
        uchar* record = recordAt((slot & kLocationMask) - 1);
        const uchar* p = record + sizeof(quint32);
        const quint64 header = readNumber(p);
        if (qsizetype(header >> 1) != text.size()) continue;
        const bool latin1 = header & 1;
        const bool same = latin1 ? text == QLatin1String(reinterpret_cast<const char*>(p), text.size())
                                 : std::memcmp(p, text.utf16(), size_t(text.size()) * 2) == 0;
        if (!same) continue;
        // Renews the stamp so that keepOnly() with this count keeps the record. It is copied
        // bytewise because records start at unaligned addresses.
        std::memcpy(record, &count, sizeof count);
        if (!out) return true;
        p += latin1 ? text.size() : 2 * text.size();
        out->characters = readNumber(p);
        out->letters = readNumber(p);
        out->spaces = readNumber(p);
        const quint64 words = readNumber(p);
        out->content = words & 1;
        out->words = words >> 1;
        out->wordIds = p;
        return true;
    }
    return false;
}

// Does not look for an equal text, which would get a second record. The word count stored and
// returned is the size of wordIds, not measures.words.
MeasuredTexts::Measures MeasuredTexts::insert(QStringView text, size_t hash, quint32 count, const Measures& measures,
                                              const QList<int>& wordIds) {
    std::vector<uchar>& r = m_scratch;
    r.assign(sizeof count, 0);
    std::memcpy(r.data(), &count, sizeof count);
    const bool latin1 = fitsLatin1(text);
    writeNumber(r, (quint64(text.size()) << 1) | (latin1 ? 1 : 0));
    if (latin1) {
        for (const QChar c : text) r.push_back(uchar(c.unicode()));
    } else {
        const auto* bytes = reinterpret_cast<const uchar*>(text.utf16());
        r.insert(r.end(), bytes, bytes + 2 * text.size());
    }
    writeNumber(r, measures.characters);
    writeNumber(r, measures.letters);
    writeNumber(r, measures.spaces);
    writeNumber(r, (quint64(wordIds.size()) << 1) | (measures.content ? 1 : 0));
    const size_t idsAt = r.size();
    for (const int id : wordIds) writeNumber(r, quint64(id));

    const quint64 location = store(r.data(), r.size());
    // Runs before the slot is placed, so at least three tenths of the slots stay free. With no
    // slots yet, 10 > 0 makes the first insertion create the index.
    if (size_t(m_size + 1) * 10 > m_slots.size() * 7) grow();
    placeInIndex(m_slots, tagOf(hash) | (location + 1), hash);
    ++m_size;
    Measures stored = measures;
    stored.words = quint64(wordIds.size());
    stored.wordIds = recordAt(location) + idsAt;
    return stored;
}

void MeasuredTexts::grow() {
    std::vector<quint64> index(m_slots.empty() ? kFirstSlots : 2 * m_slots.size(), 0);
    for (const quint64 slot : m_slots)
        if (slot) placeInIndex(index, slot, hashOfRecord(recordAt((slot & kLocationMask) - 1)));
    m_slots.swap(index);
}

void MeasuredTexts::keepOnly(quint32 count) {
    std::vector<std::unique_ptr<uchar[]>> blocks;
    // The old blocks move to a local and are freed on return, so old and new records take memory
    // side by side until then.
    blocks.swap(m_blocks);
    std::vector<quint64> old;
    old.swap(m_slots);
    m_current = 0;
    m_currentUsed = 0;
    // Locations below still point into the old blocks, which the records are copied out of.
    const auto recordIn = [&](quint64 location) {
        return blocks[size_t(location >> kBlockBits)].get() + (location & (kBlockSize - 1));
    };
    qsizetype kept = 0;
    for (const quint64 slot : old) {
        if (!slot) continue;
        quint32 seen = 0;
        std::memcpy(&seen, recordIn((slot & kLocationMask) - 1), sizeof seen);
        kept += seen == count;
    }
    // Sized from the count of records to keep, so the loop below can place them all without
    // grow().
    m_slots.assign(slotsFor(kept), 0);
    m_size = 0;
    for (const quint64 slot : old) {
        if (!slot) continue;
        const uchar* record = recordIn((slot & kLocationMask) - 1);
        quint32 seen = 0;
        std::memcpy(&seen, record, sizeof seen);
        if (seen != count) continue;
        // The record's length: read to the end of its last word id.
        const uchar* p = record + sizeof(quint32);
        const quint64 header = readNumber(p);
        // The header is twice the length plus the Latin-1 flag: 11 means 5 bytes, 10 means 5 units
        // and so 10 bytes.
        p += (header & 1) ? header >> 1 : header & ~quint64(1);
        for (int i = 0; i < 3; ++i) readNumber(p);
        const quint64 words = readNumber(p) >> 1;
        for (quint64 i = 0; i < words; ++i) readNumber(p);
        const quint64 location = store(record, size_t(p - record));
        // The tag is carried over from the old slot; only the location changes.
        placeInIndex(m_slots, (slot & ~kLocationMask) | (location + 1), hashOfRecord(recordAt(location)));
        ++m_size;
    }
}

void MeasuredTexts::clear() {
    m_blocks.clear();
    m_slots.clear();
    m_current = 0;
    m_currentUsed = 0;
    m_size = 0;
}

}  // namespace tess::stats
