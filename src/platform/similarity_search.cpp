#include "platform/similarity_search.h"

#include "platform/similarity_kernels.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tess::sim {

using detail::CheapBlock;
using detail::Id;
using detail::sequencePercent;
using detail::tokenRatioBound;

namespace {

// ---------------------------------------------------------------------------------------------
// Threads

int resolveThreads(int requested) {
    if (requested > 0) return requested;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : int(hw);
}

// Runs fn(index) for 0 <= index < count on `threads` threads.
template <typename Fn>
void parallelFor(size_t count, int threads, Fn&& fn) {
    if (count == 0) return;
    threads = int(std::min<size_t>(size_t(std::max(threads, 1)), count));
    if (threads == 1) {
        for (size_t i = 0; i < count; ++i) fn(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    std::exception_ptr failure;
    std::mutex failureLock;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            try {
                for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) fn(i);
            } catch (...) {
                std::lock_guard<std::mutex> l(failureLock);
                if (!failure) failure = std::current_exception();
                next.store(count);
            }
        });
    }
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------
// Large tables

// An array of trivial values, uninitialised, in huge pages where the system grants them: the
// search reads its tables all over, and with small pages every candidate costs a page walk, and
// every first touch a page fault, which a virtual machine makes dear.
template <typename T>
class BigArray {
public:
    void allocate(size_t count) {
        constexpr size_t kHuge = size_t(2) << 20;
        const size_t bytes = std::max<size_t>(1, count * sizeof(T));
        // aligned_alloc wants a whole number of alignments.
        const size_t alignment = bytes >= kHuge ? kHuge : alignof(std::max_align_t);
        const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
        void* memory = std::aligned_alloc(alignment, rounded);
        if (!memory) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (rounded >= kHuge) madvise(memory, rounded, MADV_HUGEPAGE);
#endif
        m_data.reset(static_cast<T*>(memory));
    }
    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }
    T& operator[](size_t i) { return m_data.get()[i]; }
    const T& operator[](size_t i) const { return m_data.get()[i]; }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T, Free> m_data;
};

// ---------------------------------------------------------------------------------------------
// Prepared texts

constexpr int kBuckets = 32;

// Ids are handed out by frequency, so the common characters get buckets of their own and the
// rare ones share the last few.
inline int bucketOf(Id id) { return id < 24 ? int(id) : 24 + int(id % 8); }

// What the cheap bounds read about a text, next to each other in memory.
struct TextInfo {
    std::int32_t length = 0;   // code points
    std::int32_t joined = 0;   // length of the words joined by blanks
    std::int32_t words = 0;    // distinct words
    std::uint32_t record = 0;  // offset of the text's record in Prepared::records
    std::uint64_t mask = 0;    // one bit per word, hashed
    std::uint32_t raw = 0;     // offset of the text's characters in Prepared::rawChars
    std::uint8_t saturated = 0;  // bit 0: its character histogram holds a 255, bit 1: its word one
};

// A text's record, in 32-bit units, in the order the scoring reads it: its word ids (ascending),
// where each word starts in the joined words, and the joined words as character ids. The text's
// own character ids live apart, in rawChars, each text's in one stretch: a pair past the cheap
// bounds reads its characters first, and only the few pairs they leave read the words, so neither
// part brings the other into the caches for nothing.
struct Prepared {
    std::vector<TextInfo> info;
    BigArray<std::uint32_t> records;
    BigArray<Id> rawChars;
    BigArray<std::uint8_t> histRaw;   // kBuckets per text, character counts (255: 255 or more)
    BigArray<std::uint8_t> histWords; // the same over the joined words
    detail::Vocabulary vocabulary;
    Id rawAlphabet = 0;
    Id wordAlphabet = 0;
    Id blank = 0;
    // For every word, the candidates (numbered from 0) that contain it.
    std::vector<std::uint32_t> postingOffset;
    std::vector<std::uint32_t> postings;

    const Id* chars(size_t t) const { return rawChars.data() + info[t].raw; }
    int length(size_t t) const { return info[t].length; }
    size_t recordSize(size_t t) const {
        const TextInfo& i = info[t];
        return 2 * size_t(i.words) + size_t(i.joined);
    }
    detail::TokenSet words(size_t t) const {
        const TextInfo& i = info[t];
        const std::uint32_t* r = records.data() + i.record;
        return {r, i.words, i.joined, r + 2 * size_t(i.words), reinterpret_cast<const std::int32_t*>(r + i.words),
                i.mask};
    }
};

struct U32Hash {
    size_t operator()(const std::u32string& s) const noexcept {
        std::uint64_t h = 1469598103934665603ull;
        for (char32_t c : s) h = (h ^ c) * 1099511628211ull;
        return size_t(h);
    }
};

// Ids in order of falling frequency (ties by code point).
class AlphabetBuilder {
public:
    void count(const std::u32string& s) {
        for (char32_t c : s) {
            if (c < 0x10000) ++m_bmp[c];
            else ++m_astral[c];
        }
    }
    void finish() {
        std::vector<std::pair<std::uint64_t, char32_t>> order;
        for (char32_t c = 0; c < 0x10000; ++c)
            if (m_bmp[c]) order.push_back({m_bmp[c], c});
        for (const auto& [c, n] : m_astral) order.push_back({n, c});
        std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
            return x.first != y.first ? x.first > y.first : x.second < y.second;
        });
        m_idBmp.assign(0x10000, 0);
        m_idAstral.clear();
        for (size_t k = 0; k < order.size(); ++k) {
            const char32_t c = order[k].second;
            if (c < 0x10000) m_idBmp[c] = Id(k);
            else m_idAstral[c] = Id(k);
        }
        m_size = Id(order.size());
        m_bmp.clear();
        m_astral.clear();
    }
    Id id(char32_t c) const { return c < 0x10000 ? m_idBmp[c] : m_idAstral.at(c); }
    Id size() const { return m_size; }

private:
    std::vector<std::uint64_t> m_bmp = std::vector<std::uint64_t>(0x10000, 0);
    std::unordered_map<char32_t, std::uint64_t> m_astral;
    std::vector<Id> m_idBmp;
    std::unordered_map<char32_t, Id> m_idAstral;
    Id m_size = 0;
};

void fillHistogram(const Id* ids, size_t n, std::uint8_t* hist, std::uint8_t& saturated, std::uint8_t bit) {
    std::uint32_t counts[kBuckets] = {};
    for (size_t i = 0; i < n; ++i) ++counts[bucketOf(ids[i])];
    for (int k = 0; k < kBuckets; ++k) {
        if (counts[k] >= 255) saturated |= bit;
        hist[k] = std::uint8_t(std::min<std::uint32_t>(counts[k], 255));
    }
}

// Sum over buckets of the smaller count: no common subsequence can be longer. When only one side
// has a capped bucket the other side's count decides that bucket exactly.
inline int histogramOverlap(const std::uint8_t* x, const std::uint8_t* y) {
#if defined(__SSE2__)
    static_assert(kBuckets == 32);
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
    const __m128i hi = _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 16)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 16)));
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(lo, zero), _mm_sad_epu8(hi, zero));
    return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
#else
    int sum = 0;
    for (int k = 0; k < kBuckets; ++k) sum += std::min(x[k], y[k]);
    return sum;
#endif
}

Prepared prepare(const std::vector<QString>& texts, size_t candidateBegin, int threads) {
    const size_t count = texts.size();
    Prepared p;
    std::vector<std::u32string> points(count);
    std::vector<std::vector<std::u32string>> words(count);
    parallelFor(count, threads, [&](size_t t) {
        points[t] = toCodePoints(texts[t]);
        words[t] = tokenSet(normalizeForTokens(points[t]));
    });

    AlphabetBuilder rawAlphabet;
    for (const std::u32string& s : points) rawAlphabet.count(s);
    rawAlphabet.finish();
    p.rawAlphabet = rawAlphabet.size();

    // Words: distinct texts first, then ids in code-point order.
    std::unordered_map<std::u32string, Id, U32Hash> wordIndex;
    std::vector<const std::u32string*> distinct;
    for (const auto& ws : words) {
        for (const std::u32string& w : ws) {
            auto [it, inserted] = wordIndex.try_emplace(w, 0);
            if (inserted) distinct.push_back(&it->first);
        }
    }
    std::sort(distinct.begin(), distinct.end(), [](const auto* x, const auto* y) { return *x < *y; });
    AlphabetBuilder wordAlphabet;
    wordAlphabet.count(U" ");
    for (size_t k = 0; k < distinct.size(); ++k) {
        wordIndex[*distinct[k]] = Id(k);
        wordAlphabet.count(*distinct[k]);
    }
    wordAlphabet.finish();
    p.wordAlphabet = wordAlphabet.size();
    p.blank = wordAlphabet.id(U' ');
    {
        std::vector<Id> chars;
        for (const std::u32string* w : distinct) {
            chars.clear();
            for (char32_t c : *w) chars.push_back(wordAlphabet.id(c));
            p.vocabulary.add(chars);
        }
    }

    p.info.resize(count);
    size_t total = 0, rawTotal = 0;
    for (size_t t = 0; t < count; ++t) {
        TextInfo& i = p.info[t];
        i.length = int(points[t].size());
        i.words = int(words[t].size());
        i.joined = words[t].empty() ? 0 : int(words[t].size()) - 1;
        for (const std::u32string& w : words[t]) i.joined += int(w.size());
        i.record = std::uint32_t(total);
        total += p.recordSize(t);
        i.raw = std::uint32_t(rawTotal);
        rawTotal += size_t(i.length);
        if (total > std::numeric_limits<std::uint32_t>::max() || rawTotal > std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
    }
    p.records.allocate(total);
    p.rawChars.allocate(rawTotal);
    p.histRaw.allocate(count * kBuckets);
    p.histWords.allocate(count * kBuckets);
    parallelFor(count, threads, [&](size_t t) {
        TextInfo& i = p.info[t];
        std::uint32_t* r = p.records.data() + i.record;
        Id* tok = r;
        std::int32_t* start = reinterpret_cast<std::int32_t*>(r + i.words);
        Id* const joinedBegin = r + 2 * size_t(i.words);
        Id* out = joinedBegin;
        for (size_t k = 0; k < words[t].size(); ++k) {
            const Id id = wordIndex.at(words[t][k]);
            tok[k] = id;  // words[t] is sorted, and ids follow that order
            i.mask |= detail::signatureBit(id);
            if (k > 0) *out++ = p.blank;
            start[k] = std::int32_t(out - joinedBegin);
            const Id* c = p.vocabulary.chars(id);
            out = std::copy(c, c + p.vocabulary.length(id), out);
        }
        fillHistogram(joinedBegin, size_t(i.joined), &p.histWords[t * kBuckets], i.saturated, 2);
        Id* raw = p.rawChars.data() + i.raw;
        out = raw;
        for (char32_t c : points[t]) *out++ = rawAlphabet.id(c);
        fillHistogram(raw, points[t].size(), &p.histRaw[t * kBuckets], i.saturated, 1);
    });

    // Postings over the candidates.
    const size_t candidates = count - candidateBegin;
    p.postingOffset.assign(size_t(distinct.size()) + 1, 0);
    for (size_t c = 0; c < candidates; ++c) {
        const detail::TokenSet w = p.words(candidateBegin + c);
        for (int k = 0; k < w.count; ++k) ++p.postingOffset[w.tokens[k] + 1];
    }
    for (size_t w = 0; w < distinct.size(); ++w) p.postingOffset[w + 1] += p.postingOffset[w];
    p.postings.resize(p.postingOffset.back());
    {
        std::vector<std::uint32_t> cursor(p.postingOffset.begin(), p.postingOffset.end() - 1);
        for (size_t c = 0; c < candidates; ++c) {
            const detail::TokenSet w = p.words(candidateBegin + c);
            for (int k = 0; k < w.count; ++k) p.postings[cursor[w.tokens[k]]++] = std::uint32_t(c);
        }
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// The search for one query

inline double averageOf(int fuzz, double sequence) { return (double(fuzz) + sequence) / 2; }

// Everything about one query while its candidates are scored.
struct QueryState {
    size_t query = 0;
    int n = 0;  // its length
    const Id* a = nullptr;
    detail::TokenSet words;
    std::uint64_t mask = 0;
    const std::uint8_t* hist = nullptr;
    const std::uint8_t* histWords = nullptr;
    std::uint8_t saturated = 0;
    detail::DensePattern dense;   // the query's characters, where the table stays small
    detail::BitPattern pattern;   // ... and where it does not
    detail::TokenSetQuery tokens;
    double best = -1;
    qint64 bestIndex = -1;
    PairScore bestScore;
    std::vector<std::uint32_t> seeds;
    long long lcsSteps = 0;
    // Per byte of the word signature and value of that byte: the letters of the query's words
    // that set one of its bits, plus one for each such word. A word both texts have sets a bit both
    // signatures have. Eight look-ups instead of a walk over the bits, which most pairs take.
    std::array<std::array<std::int32_t, 256>, 8> sharedOfByte{};
};

// The shared words joined by blanks are at most this long, `common` being the bits both word
// signatures set.
inline int sharedLengthBound(const QueryState& q, std::uint64_t common) {
    int sum = 0;
    for (size_t b = 0; b < 8; ++b) sum += q.sharedOfByte[b][(common >> (8 * b)) & 0xFF];
    return sum - 1;
}

// Scores a group of queries together: the candidates are taken block by block, each block by
// every query of the group in turn, so that a block's records come from memory once per group
// rather than once per query.
class QueryWorker {
public:
    static constexpr size_t kGroup = 8;

    QueryWorker(const Prepared& p, size_t candidateBegin, size_t candidateCount, const std::atomic<bool>* cancel)
        : m_p(p), m_first(candidateBegin), m_count(candidateCount), m_cancel(cancel),
          m_seedScore(candidateCount, 0), m_isSeed(candidateCount, 0), m_states(kGroup) {}

    // False when cancelled.
    bool run(const size_t* queries, size_t count, BestMatch* out) {
        for (size_t k = 0; k < count; ++k) start(k, queries[k]);
        constexpr size_t kBlock = CheapBlock::kSize;
        bool finished = true;
        for (size_t begin = 0; begin < m_count && finished; begin += kBlock) {
            if (m_cancel && m_cancel->load(std::memory_order_relaxed)) {
                finished = false;
                break;
            }
            const size_t end = std::min(m_count, begin + kBlock);
            for (size_t k = 0; k < count; ++k) {
                QueryState& q = m_states[k];
                // Only an equal text scores 100, and equal candidates were merged: nothing can tie.
                if (q.best >= 100) continue;
                const std::uint8_t seedBit = std::uint8_t(1u << k);
                m_cheap.count = 0;
                for (size_t u = begin; u < end; ++u) {
                    if (m_isSeed[u] & seedBit) continue;
                    ++stats.pairs;
                    cheapInputs(q, u);
                }
                detail::cheapRatios(q.words.joinedLength, m_cheap, detail::hasAvx2());
                m_survivors.clear();
                for (int i = 0; i < m_cheap.count; ++i) {
                    Bounds b;
                    if (cheapVerdict(q, m_cheap, i, b)) {
                        m_survivors.push_back(b);
                        prefetch(b.candidate);  // a block's survivors fit in the second-level cache
                    }
                }
                for (const Bounds& b : m_survivors) score(q, b);
                flush(q);
            }
        }
        for (size_t k = 0; k < count; ++k) {
            QueryState& q = m_states[k];
            for (std::uint32_t u : q.seeds) m_isSeed[u] = 0;
            stats.scanSteps += q.lcsSteps;
            out[k].candidate = qsizetype(q.bestIndex);
            out[k].score = q.bestScore;
        }
        // The counters of the word scans run on for the worker's whole life.
        stats.tokenScanned = 0;
        for (const QueryState& q : m_states) stats.tokenScanned += q.tokens.scans();
        return finished;
    }

    // The word-scan work of every query this worker has done.
    long long tokenSteps() const {
        long long total = 0;
        for (const QueryState& q : m_states) total += q.tokens.steps();
        return total;
    }

    SearchStats stats;

private:
    struct Bounds {
        size_t candidate;
        int matchBound;  // on the matching characters of the gestalt ratio
        int fuzzBound;   // on the token-set ratio
        int overlap;     // on the characters the joined word lists share
        bool lcsKnown = false;  // matchBound is the subsequence of the two texts itself
    };
    static constexpr int kFuzzUnknown = -1;

    void start(size_t k, size_t query) {
        QueryState& q = m_states[k];
        q.query = query;
        q.n = m_p.length(query);
        q.a = m_p.chars(query);
        q.words = m_p.words(query);
        q.mask = m_p.info[query].mask;
        q.hist = &m_p.histRaw[query * kBuckets];
        q.histWords = &m_p.histWords[query * kBuckets];
        q.saturated = m_p.info[query].saturated;
        if (!q.dense.assign(q.a, q.n, m_p.rawAlphabet)) q.pattern.assign(q.a, q.n, m_p.rawAlphabet);
        q.tokens.assign(q.words, m_p.vocabulary, m_p.blank, m_p.wordAlphabet);
        std::array<std::int32_t, 64> ofBit{};
        for (int k = 0; k < q.words.count; ++k) {
            const Id w = q.words.tokens[k];
            ofBit[size_t(__builtin_ctzll(detail::signatureBit(w)))] += m_p.vocabulary.length(w) + 1;
        }
        for (size_t b = 0; b < 8; ++b) {
            std::array<std::int32_t, 256>& table = q.sharedOfByte[b];
            table[0] = 0;
            for (unsigned x = 1; x < 256; ++x) table[x] = table[x & (x - 1)] + ofBit[8 * b + size_t(__builtin_ctz(x))];
        }
        q.best = -1;
        q.bestIndex = -1;
        q.bestScore = {};
        q.lcsSteps = 0;
        q.seeds = pickSeeds(q);
        for (std::uint32_t u : q.seeds) {
            m_isSeed[u] |= std::uint8_t(1u << k);
            Bounds b;
            ++stats.pairs;
            m_cheap.count = 0;
            cheapInputs(q, u);
            detail::cheapRatios(q.words.joinedLength, m_cheap, false);  // one pair: nothing to share a step with
            if (cheapVerdict(q, m_cheap, 0, b)) score(q, b);
        }
        flush(q);
    }

    static bool beats(const QueryState& q, double average, qint64 u) {
        return average > q.best || (average == q.best && u < q.bestIndex);
    }

    // The characters: a survivor's subsequence bound reads them first, and most survivors go no
    // further.
    void prefetch(size_t u) const {
        const size_t t = m_first + u;
        const char* r = reinterpret_cast<const char*>(m_p.chars(t));
        const size_t bytes = size_t(m_p.length(t)) * sizeof(Id);
        for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(r + off);
    }

    // Candidates that share the query's less common words, best first: scoring them first gives a
    // high bar early, so that the bounds drop most other candidates.
    std::vector<std::uint32_t> pickSeeds(const QueryState& q) {
        constexpr size_t kSeeds = 8;
        const size_t cap = std::max<size_t>(256, m_count / 40);
        m_touched.clear();
        for (int k = 0; k < q.words.count; ++k) {
            const Id w = q.words.tokens[k];
            if (w + 1 >= m_p.postingOffset.size()) continue;
            const std::uint32_t b = m_p.postingOffset[w], e = m_p.postingOffset[w + 1];
            if (e - b > cap) continue;
            const std::uint32_t weight = std::uint32_t(m_p.vocabulary.length(w) + 1);
            for (std::uint32_t k2 = b; k2 < e; ++k2) {
                const std::uint32_t u = m_p.postings[k2];
                if (m_seedScore[u] == 0) m_touched.push_back(u);
                m_seedScore[u] += weight;
            }
        }
        std::vector<std::pair<double, std::uint32_t>> ranked;
        ranked.reserve(m_touched.size());
        for (std::uint32_t u : m_touched) {
            ranked.push_back(
                {double(m_seedScore[u]) / double(q.words.joinedLength + m_p.info[m_first + u].joined + 1), u});
            m_seedScore[u] = 0;
        }
        const size_t keep = std::min(kSeeds, ranked.size());
        std::partial_sort(ranked.begin(), ranked.begin() + keep, ranked.end(), [](const auto& x, const auto& y) {
            return x.first != y.first ? x.first > y.first : x.second < y.second;
        });
        std::vector<std::uint32_t> seeds;
        for (size_t k = 0; k < keep; ++k) seeds.push_back(ranked[k].second);
        return seeds;
    }

    // Bounds from lengths, word signatures and character histograms, in three steps over a block
    // of candidates: the whole numbers of each pair; the ratios of all of them, where four
    // divisions cost about what one does; then the pairs that cannot beat the best so far drop out.
    // The divisions had been most of the time of this, the one step every pair takes.
    void cheapInputs(const QueryState& q, size_t u) {
        CheapBlock& c = m_cheap;
        const int i = c.count++;
        const size_t t = m_first + u;
        const TextInfo& info = m_p.info[t];
        const int l1 = q.words.joinedLength, l2 = info.joined;
        int matchBound = std::min(q.n, info.length);
        if (!((q.saturated & 1) && (info.saturated & 1)))
            matchBound = std::min(matchBound, histogramOverlap(q.hist, &m_p.histRaw[t * kBuckets]));
        int overlap = std::min(l1, l2);
        int kind = CheapBlock::kNoWords;
        if (q.words.count != 0 && info.words != 0) {
            if (!((q.saturated & 2) && (info.saturated & 2)))
                overlap = std::min(overlap, histogramOverlap(q.histWords, &m_p.histWords[t * kBuckets]));
            if ((q.mask & ~info.mask) == 0 || (info.mask & ~q.mask) == 0) kind = CheapBlock::kMayContain;
            else kind = (q.mask & info.mask) != 0 ? CheapBlock::kMayShare : CheapBlock::kNoneShared;
        }
        c.candidate[i] = std::uint32_t(u);
        c.total[i] = q.n + info.length;
        c.matchBound[i] = matchBound;
        c.overlap[i] = overlap;
        c.joined[i] = l2;
        c.kind[i] = kind;
        // The letters of the words the two may share: this bounds the shared words better than
        // the query's length does, and settling it here leaves one check per pair.
        c.shared[i] = kind == CheapBlock::kMayShare ? sharedLengthBound(q, q.mask & info.mask) : l1;
    }

    // False when the candidate cannot beat the best so far.
    bool cheapVerdict(const QueryState& q, const CheapBlock& c, int i, Bounds& out) {
        const qint64 u = c.candidate[i];
        if (!beats(q, averageOf(c.fuzz[i], c.sequence[i]), u)) {
            ++stats.boundedOut;
            return false;
        }
        out = {size_t(u), c.matchBound[i], c.fuzz[i], c.overlap[i]};
        return true;
    }

    // A pair past the cheap bounds. The subsequence of the two texts comes first: it settles most
    // such pairs by itself (the character histograms overrate it by about half), and it reads the
    // candidate's characters where they lie, while the token-set ratio needs the words merged and
    // the other side's own words gathered before it can scan. The batch checks the bar again, which
    // may have risen since the block's cheap bounds.
    void score(QueryState& q, const Bounds& bounds) { queueSubsequence(q, bounds, kFuzzUnknown); }

    // The token-set ratio itself, or proof that it is too low.
    void scoreWords(QueryState& q, const Bounds& bounds) {
        const size_t u = bounds.candidate;
        const size_t t = m_first + u;
        const int total = q.n + m_p.length(t);
        const double sequenceBound = sequencePercent(bounds.matchBound, total);
        if (!beats(q, averageOf(bounds.fuzzBound, sequenceBound), qint64(u))) return;
        // A first guess, which the loop settles; truncation is cheaper than floor() on the
        // baseline instruction set and differs only below zero, where the clamp holds.
        int minFuzz = std::max(0, int(2 * q.best - sequenceBound) - 1);
        while (minFuzz <= 100 && !beats(q, averageOf(minFuzz, sequenceBound), qint64(u))) ++minFuzz;
        ++stats.tokenScored;
        Pending& pending = m_pending[size_t(m_pendingCount)];
        const int fuzz = q.tokens.start(m_p.words(t), minFuzz, bounds.overlap, pending.lane);
        if (fuzz == detail::TokenSetQuery::kNeedsScan) {
            pending.bounds = bounds;
            if (++m_pendingCount == kPending) flushWords(q);
            return;
        }
        if (fuzz < minFuzz) return;
        scoreGestalt(q, bounds, fuzz);
    }

    // Everything that waits. Each kind of batch can add to the other.
    void flush(QueryState& q) {
        while (m_boundedCount > 0 || m_pendingCount > 0) {
            flushSubsequences(q);
            flushWords(q);
        }
    }

    // The word scans of the pairs waiting for one, side by side, and then the rest of each pair.
    void flushWords(QueryState& q) {
        if (m_pendingCount == 0) return;
        // Lanes of one scan run as long as the longest of them: neighbours in length share one.
        Pending* order[kPending];
        for (int l = 0; l < m_pendingCount; ++l) order[l] = &m_pending[size_t(l)];
        std::sort(order, order + m_pendingCount,
                  [](const Pending* x, const Pending* y) { return x->lane.length < y->lane.length; });
        const bool wide = detail::hasAvx2();
        const int step = wide ? detail::TokenSetQuery::kWideLanes : detail::TokenSetQuery::kLanes;
        for (int first = 0; first < m_pendingCount; first += step) {
            detail::TokenLane* lanes[detail::TokenSetQuery::kWideLanes];
            const int n = std::min(step, m_pendingCount - first);
            for (int l = 0; l < n; ++l) lanes[l] = &order[first + l]->lane;
            q.tokens.scanLanes(lanes, n, wide);
        }
        // The lanes are free again before the rest runs, which may queue new word scans.
        const int count = m_pendingCount;
        int fuzz[kPending];
        Bounds bounds[kPending];
        for (int l = 0; l < count; ++l) {
            fuzz[l] = detail::TokenSetQuery::finish(m_pending[size_t(l)].lane);
            bounds[l] = m_pending[size_t(l)].bounds;
        }
        m_pendingCount = 0;
        for (int l = 0; l < count; ++l)
            if (fuzz[l] >= 0) scoreGestalt(q, bounds[l], fuzz[l]);
    }

    // The fewest matching characters of the gestalt ratio with which the pair could still win, or
    // -1 when none can. `fuzz` is the pair's token-set ratio, or a bound on it.
    int fewestMatches(const QueryState& q, const Bounds& bounds, int fuzz) const {
        const qint64 u = qint64(bounds.candidate);
        const int total = q.n + m_p.length(m_first + bounds.candidate);
        const int matchBound = bounds.matchBound;
        auto wins = [&](int matches) { return beats(q, averageOf(fuzz, sequencePercent(matches, total)), u); };
        // A first guess, which the loops settle (truncation as in scoreWords).
        int minMatches = std::clamp(int((2 * q.best - fuzz) * total / 200.0) - 1, 0, matchBound + 1);
        while (minMatches > 0 && wins(minMatches - 1)) --minMatches;
        while (minMatches <= matchBound && !wins(minMatches)) ++minMatches;
        return minMatches > matchBound ? -1 : minMatches;
    }

    // The gestalt ratio of a pair whose token-set ratio `fuzz` is known: the fewest matches that
    // could still win, then the subsequence bound unless it is known (queued, so that several run
    // side by side), then the block search.
    void scoreGestalt(QueryState& q, const Bounds& bounds, int fuzz) {
        const int minMatches = fewestMatches(q, bounds, fuzz);
        if (minMatches < 0) return;
        if (minMatches == 0 || bounds.lcsKnown) return searchBlocks(q, bounds.candidate, fuzz, minMatches);
        queueSubsequence(q, bounds, fuzz);
    }

    void queueSubsequence(QueryState& q, const Bounds& bounds, int fuzz) {
        m_bounded[size_t(m_boundedCount)] = {bounds, fuzz};
        if (++m_boundedCount == kPending) flushSubsequences(q);
    }

    // The subsequence bounds of the pairs waiting for one, side by side; then a pair's word scan,
    // or its block search when its token-set ratio is known.
    void flushSubsequences(QueryState& q) {
        if (m_boundedCount == 0) return;
        // The batch is taken out first: what follows may queue more.
        std::array<Bounded, kPending> batch;
        const int count = m_boundedCount;
        std::copy_n(m_bounded.begin(), count, batch.begin());
        m_boundedCount = 0;
        // The bar may have risen while the pairs waited.
        Bounded* order[kPending];
        int waiting = 0;
        for (int k = 0; k < count; ++k) {
            Bounded& b = batch[size_t(k)];
            b.minMatches = fewestMatches(q, b.bounds, b.fuzz == kFuzzUnknown ? b.bounds.fuzzBound : b.fuzz);
            if (b.minMatches > 0) {
                b.length = m_p.length(m_first + b.bounds.candidate);
                order[waiting++] = &b;
            } else if (b.minMatches == 0) {
                afterSubsequence(q, b.bounds, b.fuzz);
            }
        }
        // Lanes of one batch run together: neighbours in length share one.
        std::sort(order, order + waiting, [](const Bounded* x, const Bounded* y) { return x->length < y->length; });
        // The dense lanes take the whole batch; the others four at a time.
        const int step = q.dense.built() ? waiting : detail::kLcsLanes;
        for (int first = 0; first < waiting; first += step) {
            const int n = std::min(step, waiting - first);
            const Id* texts[kPending];
            int lengths[kPending], atLeast[kPending], common[kPending];
            for (int l = 0; l < n; ++l) {
                const size_t t = m_first + order[first + l]->bounds.candidate;
                texts[l] = m_p.chars(t);
                lengths[l] = order[first + l]->length;
                atLeast[l] = order[first + l]->minMatches;
            }
            stats.lcsBounded += n;
            if (q.dense.built())
                detail::lcsLengths(q.dense, texts, lengths, atLeast, n, common, &q.lcsSteps, detail::hasAvx2());
            else detail::lcsLengths(q.pattern, texts, lengths, atLeast, n, common, &q.lcsSteps);
            for (int l = 0; l < n; ++l) {
                if (common[l] < 0) continue;
                Bounds known = order[first + l]->bounds;
                known.matchBound = common[l];
                known.lcsKnown = true;
                afterSubsequence(q, known, order[first + l]->fuzz);
            }
        }
    }

    void afterSubsequence(QueryState& q, const Bounds& bounds, int fuzz) {
        if (fuzz == kFuzzUnknown) return scoreWords(q, bounds);
        // Other pairs of the batch may have raised the bar meanwhile.
        const int now = fewestMatches(q, bounds, fuzz);
        if (now >= 0) searchBlocks(q, bounds.candidate, fuzz, now);
    }

    // The block search, which gives up as soon as `minMatches` is out of reach.
    void searchBlocks(QueryState& q, size_t u, int fuzz, int minMatches) {
        const size_t t = m_first + u;
        const int m = m_p.length(t);
        ++stats.gestaltScored;
        const int matches = m_matcher.matches(q.a, q.n, m_p.chars(t), m, m_p.rawAlphabet, minMatches);
        if (matches < 0) {
            ++stats.gestaltStopped;
            return;
        }
        const PairScore result = combineScores(fuzz, matches, q.n + m);
        if (beats(q, result.average, qint64(u))) {
            q.best = result.average;
            q.bestIndex = qint64(u);
            q.bestScore = result;
        }
    }

    const Prepared& m_p;
    const size_t m_first;
    const size_t m_count;
    const std::atomic<bool>* m_cancel;
    std::vector<std::uint32_t> m_seedScore;
    std::vector<std::uint8_t> m_isSeed;  // bit k: a seed of the group's query k
    std::vector<std::uint32_t> m_touched;
    std::vector<Bounds> m_survivors;
    CheapBlock m_cheap;
    struct Pending {
        Bounds bounds;
        detail::TokenLane lane;
    };
    // Pairs waiting for their word scans, so that lanes of like length can be scanned together.
    static constexpr int kPending = 16;
    std::array<Pending, kPending> m_pending;
    int m_pendingCount = 0;
    // Pairs waiting for the subsequence bound of the gestalt ratio.
    struct Bounded {
        Bounds bounds;
        int fuzz;  // or kFuzzUnknown before the word scan
        int minMatches = 0;
        int length = 0;  // the candidate's, for sorting
    };
    std::array<Bounded, kPending> m_bounded;
    int m_boundedCount = 0;
    std::vector<QueryState> m_states;
    detail::GestaltMatcher m_matcher;
};

}  // namespace

SearchOutcome findBestMatches(const QList<QString>& queries, const QList<QString>& candidates,
                              const SearchControl& control) {
    SearchOutcome outcome;
    const int threads = resolveThreads(control.threads);
    outcome.stats.threads = threads;
    auto cancelled = [&] { return control.cancel && control.cancel->load(std::memory_order_relaxed); };

    // Equal texts score equally: each distinct query is searched once, and of equal candidates
    // only the first can win a tie.
    std::vector<QString> texts;
    QHash<QString, qsizetype> queryIndex;
    std::vector<size_t> queryOf(size_t(queries.size()));
    for (qsizetype q = 0; q < queries.size(); ++q) {
        auto it = queryIndex.constFind(queries[q]);
        if (it == queryIndex.constEnd()) {
            it = queryIndex.insert(queries[q], qsizetype(texts.size()));
            texts.push_back(queries[q]);
        }
        queryOf[size_t(q)] = size_t(*it);
    }
    const size_t distinctQueries = texts.size();
    std::vector<qsizetype> candidateOf;  // distinct candidate -> first index in `candidates`
    {
        QHash<QString, qsizetype> seen;
        for (qsizetype c = 0; c < candidates.size(); ++c) {
            if (seen.contains(candidates[c])) continue;
            seen.insert(candidates[c], c);
            candidateOf.push_back(c);
            texts.push_back(candidates[c]);
        }
    }
    const size_t distinctCandidates = candidateOf.size();

    std::vector<BestMatch> perQuery(distinctQueries);
    std::atomic<size_t> done{0};
    try {
        const Prepared prepared = prepare(texts, distinctQueries, threads);
        if (cancelled()) {
            outcome.cancelled = true;
            return outcome;
        }

        std::atomic<size_t> next{0};
        std::atomic<bool> stop{false};
        std::mutex lock;
        std::condition_variable wake;
        std::vector<SearchStats> stats(static_cast<size_t>(threads));
        QString failure;
        std::vector<std::thread> pool;
        const int workers = int(std::min<size_t>(size_t(threads), std::max<size_t>(distinctQueries, 1)));
        for (int w = 0; w < workers; ++w) {
            pool.emplace_back([&, w] {
                try {
                    QueryWorker worker(prepared, distinctQueries, distinctCandidates, control.cancel);
                    // Small inputs: groups no larger than what keeps every thread busy.
                    const size_t group = std::clamp<size_t>(distinctQueries / size_t(workers), 1, QueryWorker::kGroup);
                    std::vector<size_t> queries(group);
                    for (size_t first = next.fetch_add(group); first < distinctQueries && !stop.load();
                         first = next.fetch_add(group)) {
                        const size_t count = std::min(group, distinctQueries - first);
                        for (size_t k = 0; k < count; ++k) queries[k] = first + k;
                        if (!worker.run(queries.data(), count, &perQuery[first])) break;
                        done.fetch_add(count);
                    }
                    stats[size_t(w)] = worker.stats;
                    stats[size_t(w)].scanSteps += worker.tokenSteps();
                } catch (const std::bad_alloc&) {
                    std::lock_guard<std::mutex> l(lock);
                    failure = QStringLiteral("Out of memory while comparing texts");
                    stop.store(true);
                } catch (...) {
                    std::lock_guard<std::mutex> l(lock);
                    failure = QStringLiteral("Unexpected failure while comparing texts");
                    stop.store(true);
                }
                std::lock_guard<std::mutex> l(lock);
                wake.notify_all();
            });
        }
        size_t reported = size_t(-1);
        for (;;) {
            std::unique_lock<std::mutex> l(lock);
            wake.wait_for(l, std::chrono::milliseconds(std::max(1, control.progressIntervalMs)));
            l.unlock();
            const size_t now = done.load();
            const bool finished = now >= distinctQueries || stop.load() || cancelled();
            if (control.progress && now != reported && !cancelled() && !stop.load()) {
                reported = now;
                control.progress(qsizetype(now * size_t(queries.size()) / std::max<size_t>(distinctQueries, 1)),
                                 queries.size());
            }
            if (finished) break;
        }
        for (std::thread& t : pool) t.join();
        for (const SearchStats& s : stats) {
            outcome.stats.pairs += s.pairs;
            outcome.stats.boundedOut += s.boundedOut;
            outcome.stats.tokenScored += s.tokenScored;
            outcome.stats.tokenScanned += s.tokenScanned;
            outcome.stats.lcsBounded += s.lcsBounded;
            outcome.stats.gestaltScored += s.gestaltScored;
            outcome.stats.gestaltStopped += s.gestaltStopped;
            outcome.stats.scanSteps += s.scanSteps;
        }
        if (!failure.isEmpty()) {
            outcome.error = failure;
            return outcome;
        }
    } catch (const std::bad_alloc&) {
        outcome.error = QStringLiteral("Out of memory while preparing texts for comparison");
        return outcome;
    } catch (...) {
        outcome.error = QStringLiteral("Unexpected failure while preparing texts for comparison");
        return outcome;
    }
    if (cancelled() || done.load() < distinctQueries) {
        outcome.cancelled = true;
        return outcome;
    }
    outcome.best.resize(queries.size());
    for (qsizetype q = 0; q < queries.size(); ++q) {
        BestMatch m = perQuery[queryOf[size_t(q)]];
        if (m.candidate >= 0) m.candidate = candidateOf[size_t(m.candidate)];
        outcome.best[q] = m;
    }
    return outcome;
}

}  // namespace tess::sim
