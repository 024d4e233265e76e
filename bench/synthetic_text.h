#pragma once
// Synthetic translation-memory text for the benchmarks: sentences of 5 to 40 words drawn from an
// invented vocabulary whose word frequencies fall off like natural language (Zipf), frequent
// words short, a capital letter at the start, commas and a closing mark; and rows that are near
// copies of memory sentences at several edit distances, mixed with rows that have no close match.

#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace bench {

class SyntheticText {
public:
    // Sentence lengths: Natural is right-skewed like real segments (log-normal, median 14 words,
    // most between 8 and 25), Uniform spreads them evenly; both stay within 5 to 40 words.
    enum class Lengths { Natural, Uniform };

    explicit SyntheticText(std::uint64_t seed, int vocabularySize = 20000, Lengths lengths = Lengths::Natural)
        : m_rng(seed), m_lengths(lengths) {
        static const char* const onsets[] = {"b", "c", "d", "f", "g", "h", "k", "l", "m", "n", "p", "r", "s",
                                             "t", "v", "w", "st", "tr", "pl", "ch", "sh", "br", "gr", ""};
        static const char* const vowels[] = {"a", "e", "i", "o", "u", "ea", "ou", "io", "ie", "y"};
        static const char* const codas[] = {"", "", "n", "r", "s", "t", "l", "nd", "st", "ng", "ck", "m"};
        std::vector<QString> words;
        QSet<QString> seen;
        std::uniform_int_distribution<int> o(0, 23), v(0, 9), c(0, 11);
        while (int(words.size()) < vocabularySize) {
            // Rank decides length: the frequent words are the short ones.
            const int rank = int(words.size());
            const int syllables = rank < 30 ? 1 : rank < 800 ? 1 + int(m_rng() % 2) : 2 + int(m_rng() % 3);
            QString w;
            for (int s = 0; s < syllables; ++s)
                w += QLatin1String(onsets[o(m_rng)]) + QLatin1String(vowels[v(m_rng)]) + QLatin1String(codas[c(m_rng)]);
            if (!seen.contains(w)) {
                seen.insert(w);
                words.push_back(w);
            }
        }
        m_words = words;
        double sum = 0;
        for (int r = 0; r < vocabularySize; ++r) {
            sum += 1.0 / std::pow(r + 1, 1.07);
            m_cdf.push_back(sum);
        }
        for (double& x : m_cdf) x /= sum;
    }

    QString word() {
        const double x = std::uniform_real_distribution<double>(0, 1)(m_rng);
        const size_t k = size_t(std::lower_bound(m_cdf.begin(), m_cdf.end(), x) - m_cdf.begin());
        return m_words[std::min(k, m_words.size() - 1)];
    }

    QString sentence() {
        if (m_lengths == Lengths::Uniform) return sentence(std::uniform_int_distribution<int>(5, 40)(m_rng));
        const double words = std::lognormal_distribution<double>(std::log(14.0), 0.45)(m_rng);
        return sentence(std::clamp(int(std::lround(words)), 5, 40));
    }

    QString sentence(int words) {
        QStringList parts;
        for (int i = 0; i < words; ++i) parts.append(word());
        return finish(parts);
    }

    // A near copy: `edits` word substitutions, insertions or deletions, and sometimes a typo.
    QString variant(const QString& original, int edits) {
        QString body = original;
        const QChar last = body.isEmpty() ? QChar() : body.back();
        if (last == u'.' || last == u'?' || last == u'!') body.chop(1);
        QStringList parts = body.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& p : parts) {
            if (p.endsWith(u',')) p.chop(1);
        }
        if (!parts.isEmpty()) parts[0] = parts[0].toLower();
        for (int e = 0; e < edits; ++e) {
            const int op = int(m_rng() % 3);
            const int at = parts.isEmpty() ? 0 : int(m_rng() % size_t(parts.size()));
            if (op == 0 && !parts.isEmpty()) parts[at] = word();
            else if (op == 1 || parts.size() < 3) parts.insert(at, word());
            else parts.removeAt(at);
        }
        QString out = finish(parts);
        if (m_rng() % 4 == 0 && out.size() > 4) {  // a typo
            const int at = 1 + int(m_rng() % size_t(out.size() - 2));
            out[at] = QChar(u'a' + int(m_rng() % 26));
        }
        return out;
    }

    // Memory units: sentences, some of them variants of earlier ones as real memories have.
    QList<QString> units(int count) {
        QList<QString> out;
        out.reserve(count);
        for (int i = 0; i < count; ++i) {
            if (i > 10 && m_rng() % 10 == 0) out.append(variant(out[int(m_rng() % size_t(i))], 1 + int(m_rng() % 3)));
            else out.append(sentence());
        }
        return out;
    }

    // Rows: a third close to a unit (1 or 2 edits), a third further away (3 to 8 edits), a third
    // new text.
    QList<QString> rows(int count, const QList<QString>& units) {
        QList<QString> out;
        out.reserve(count);
        static const int far[] = {3, 4, 5, 6, 8};
        for (int i = 0; i < count; ++i) {
            const QString& base = units[int(m_rng() % size_t(units.size()))];
            switch (i % 3) {
            case 0: out.append(variant(base, 1 + int(m_rng() % 2))); break;
            case 1: out.append(variant(base, far[m_rng() % 5])); break;
            default: out.append(sentence()); break;
            }
        }
        return out;
    }

    std::mt19937_64& rng() { return m_rng; }

private:
    QString finish(QStringList parts) {
        for (int i = 0; i + 1 < parts.size(); ++i) {
            if (m_rng() % 9 == 0) parts[i] += QLatin1Char(',');
        }
        QString s = parts.join(QLatin1Char(' '));
        if (!s.isEmpty()) s[0] = s[0].toUpper();
        static const char marks[] = {'.', '.', '.', '.', '?', '!'};
        return s + QLatin1Char(marks[m_rng() % 6]);
    }

    std::mt19937_64 m_rng;
    Lengths m_lengths;
    std::vector<QString> m_words;
    std::vector<double> m_cdf;
};

}  // namespace bench
