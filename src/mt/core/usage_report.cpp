/*
 * Keeps the running totals of a translation run and turns them into report texts. addTranslatedRow
 * moves the counters, while the text builders only read them, so a text can be made at any moment
 * of a run. Every KB figure goes through formatKb, which keeps it the same in each text.
 * total_rows is only read here: whoever owns the counters has to set it.
 */
#include "mt/core/usage_report.h"

#include <cmath>

namespace tess::mt {

void UsageCounters::addTranslatedRow(qint64 characters) {
    translated_rows += 1;
    // The cast comes first, so the division is not an integer one: 64 characters add 0.125, 512
    // add 1.
    kb_consumed += double(characters) * 2 / 1024;
    total_characters += characters;
    total_requests += 1;
}

QString formatKb(double kb) {
    if (!std::isfinite(kb)) return QStringLiteral("0.00");
    // The figure is a whole number of characters / 512, so kb * 100 is exact and a tie is a true
    // tie; nearbyint breaks it to even (QString::number and printf in other locales would not
    // give the same text).
    const qint64 hundredths = qint64(std::nearbyint(std::fabs(kb) * 100));
    // A negative value that rounds to nothing loses its sign: -0.001 gives "0.00", not "-0.00".
    const QString sign = kb < 0 && hundredths != 0 ? QStringLiteral("-") : QString();
    // The remainder is padded to two digits: 105 hundredths give "1" and "05", so "1.05".
    return sign + QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString summaryText(const UsageCounters& c) {
    return QStringLiteral("Content segments translated: %1.\n\nTotal segments: %2.\n\nKB consumed: %3.\n\n"
                          "Total characters translated: %4.\n\nTotal API requests: %5.")
        .arg(c.translated_rows)
        .arg(c.total_rows)
        .arg(formatKb(c.kb_consumed))
        .arg(c.total_characters)
        .arg(c.total_requests);
}

QString clipboardReport(const UsageCounters& c) {
    return QStringLiteral("Translated %1 content segments out of %2 total segments.\nApprox. %3 KB consumed.\n"
                          "Total characters translated: %4.\nTotal API requests made: %5.")
        .arg(c.translated_rows)
        .arg(c.total_rows)
        .arg(formatKb(c.kb_consumed))
        .arg(c.total_characters)
        .arg(c.total_requests);
}

QString progressLabel(const UsageCounters& c) {
    return QStringLiteral("Translating segment %1 of %2...").arg(c.translated_rows).arg(c.total_rows);
}

QString completionLogLine(const UsageCounters& c) {
    return QStringLiteral("Translation completed: %1 content segments, %2 KB consumed, %3 characters translated, "
                          "%4 API requests made.")
        .arg(c.translated_rows)
        .arg(formatKb(c.kb_consumed))
        .arg(c.total_characters)
        .arg(c.total_requests);
}

}  // namespace tess::mt
