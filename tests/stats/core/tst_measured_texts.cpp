// The statistics' memory of measured texts: a text is found only as itself, whatever its hash
// shares with others, and comes back with the measures and word ids it was stored with.

#include "stats/core/measured_texts.h"

#include <QtTest>

using namespace tess::stats;

namespace {

// A literal that holds NUL characters, whole.
template <size_t N>
QString withNul(const char16_t (&text)[N]) {
    return QString(reinterpret_cast<const QChar*>(text), qsizetype(N - 1));
}

struct Stored {
    QString text;
    MeasuredTexts::Measures measures;
    QList<int> wordIds;
};

// Texts that agree in length, in their low bytes or in a prefix.
QList<Stored> lookalikes() {
    QList<Stored> out;
    const QList<QString> texts = {QStringLiteral("A b"),     QStringLiteral("\u0141 b"), QStringLiteral("\u0100A"),
                                  QStringLiteral("\u00FF"),  QStringLiteral("\u01FF"),   QString(),
                                  QStringLiteral("ab"),      QStringLiteral("abc"),      withNul(u"a\u0000c"),
                                  withNul(u"\u0000"),        QStringLiteral("\U0001F600"), QString(QChar(0xDC00)),
                                  QString(200000, QLatin1Char('x')), QString(150000, QChar(0x4E2D))};
    for (int i = 0; i < texts.size(); ++i) {
        MeasuredTexts::Measures m;
        m.content = i % 2;
        m.characters = quint64(i) << 36;  // beyond 32 bits
        m.letters = quint64(i);
        m.spaces = 127 + quint64(i);      // at the edge of one byte
        QList<int> ids;
        for (int w = 0; w < i; ++w) ids << w * 1000003 % 70001;
        out.append({texts[i], m, ids});
    }
    return out;
}

QList<quint64> idsOf(const MeasuredTexts::Measures& m) {
    QList<quint64> out;
    MeasuredTexts::forEachWord(m, [&](quint64 id) { out << id; });
    return out;
}

void expectFound(MeasuredTexts& texts, const Stored& s, size_t hash, quint32 count) {
    MeasuredTexts::Measures m;
    QVERIFY2(texts.find(s.text, hash, count, &m), qPrintable(s.text.left(10)));
    QCOMPARE(m.content, s.measures.content);
    QCOMPARE(m.characters, s.measures.characters);
    QCOMPARE(m.letters, s.measures.letters);
    QCOMPARE(m.spaces, s.measures.spaces);
    QCOMPARE(m.words, quint64(s.wordIds.size()));
    QList<quint64> ids;
    for (const int id : s.wordIds) ids << quint64(id);
    QCOMPARE(idsOf(m), ids);
}

}  // namespace

class TestMeasuredTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every text under one and the same hash: only the text itself tells them apart.
    void sameHashTellsTextsApart() {
        MeasuredTexts texts;
        const QList<Stored> all = lookalikes();
        for (const Stored& s : all) {
            QVERIFY(!texts.find(s.text, 42, 1, nullptr));
            const MeasuredTexts::Measures back = texts.insert(s.text, 42, 1, s.measures, s.wordIds);
            QCOMPARE(back.words, quint64(s.wordIds.size()));
        }
        QCOMPARE(texts.size(), all.size());
        for (const Stored& s : all) expectFound(texts, s, 42, 1);
        QVERIFY(!texts.find(QStringLiteral("A c"), 42, 1, nullptr));
        QVERIFY(!texts.find(QStringLiteral("\u0141 c"), 42, 1, nullptr));
        QVERIFY(!texts.find(withNul(u"a\u0000d"), 42, 1, nullptr));
    }

    // Past many insertions (the index grows) and after letting go of what a count did not use,
    // the texts kept are found with their measures and the others are gone.
    void growsAndForgets() {
        MeasuredTexts texts;
        QList<Stored> all = lookalikes();
        for (int i = 0; i < 5000; ++i)
            all.append({QStringLiteral("filler %1").arg(i), MeasuredTexts::Measures{true, quint64(i), 1, 2, 0, nullptr}, {i}});
        for (const Stored& s : all) texts.insert(s.text, MeasuredTexts::hashOf(s.text), 1, s.measures, s.wordIds);
        for (const Stored& s : all) expectFound(texts, s, MeasuredTexts::hashOf(s.text), 1);
        // Count 2 uses every third text.
        for (int i = 0; i < all.size(); i += 3) expectFound(texts, all[i], MeasuredTexts::hashOf(all[i].text), 2);
        texts.keepOnly(2);
        QCOMPARE(texts.size(), (all.size() + 2) / 3);
        for (int i = 0; i < all.size(); ++i) {
            if (i % 3 == 0) expectFound(texts, all[i], MeasuredTexts::hashOf(all[i].text), 3);
            else QVERIFY(!texts.find(all[i].text, MeasuredTexts::hashOf(all[i].text), 3, nullptr));
        }
        texts.clear();
        QCOMPARE(texts.size(), 0);
        QVERIFY(!texts.find(all[0].text, MeasuredTexts::hashOf(all[0].text), 3, nullptr));
        texts.insert(all[1].text, MeasuredTexts::hashOf(all[1].text), 4, all[1].measures, all[1].wordIds);
        expectFound(texts, all[1], MeasuredTexts::hashOf(all[1].text), 4);
    }
};

QTEST_GUILESS_MAIN(TestMeasuredTexts)
#include "tst_measured_texts.moc"
