#include "table/core/term_finder.h"

#include <QRegularExpression>
#include <QtTest>

using namespace tess;

namespace {

QString codePoint(char32_t c) { return QString::fromUcs4(&c, 1); }

}  // namespace

// The word index may only leave out texts the pattern engine would not match: its word
// characters must all be the engine's, and characters the engine matches to each other must
// share a case key. Checked over every code point, against the engine itself.
class TestTermFinder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wordCharactersAreTheEnginesOnes() {
        QString words;
        for (char32_t c = 0; c <= 0x10FFFF; ++c)
            if (!(c >= 0xD800 && c <= 0xDFFF) && isTermWordChar(c)) words += codePoint(c);
        QVERIFY(words.size() > 100000);
        const QRegularExpression nonWord(QStringLiteral("\\W"), QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpressionMatch m = nonWord.match(words);
        QVERIFY2(!m.hasMatch(), qPrintable(QStringLiteral("U+%1").arg(m.captured().toUcs4().value(0), 4, 16, QLatin1Char('0'))));
    }

    // Every pair of characters one simple case folding joins (the data the engine's
    // case-insensitive matching is made of) matches in the engine and shares a key.
    void caseFoldedPairsShareAKey() {
        int pairs = 0;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const char32_t folded = QChar::toCaseFolded(c);
            if (c > 0x1FFFF) {  // the case classes are built from the first two planes alone
                QCOMPARE(QChar::toLower(c), c);
                QCOMPARE(QChar::toUpper(c), c);
                QCOMPARE(QChar::toTitleCase(c), c);
            }
            if (folded == c) continue;
            ++pairs;
            QCOMPARE(caseKey(c), caseKey(folded));
            const QRegularExpression one(QStringLiteral("^\\x{%1}$").arg(uint(c), 0, 16),
                                         QRegularExpression::UseUnicodePropertiesOption |
                                             QRegularExpression::CaseInsensitiveOption);
            QVERIFY2(one.match(codePoint(folded)).hasMatch(), qPrintable(QString::number(uint(c), 16)));
        }
        QVERIFY(pairs > 1000);
    }
};

QTEST_GUILESS_MAIN(TestTermFinder)
#include "tst_term_finder.moc"
