#pragma once
// What one pre-translation run sent, and the texts that report it: the summary dialog, the
// clipboard report, the progress label and the closing log line.

#include <QString>

namespace tess::mt {

struct UsageCounters {
    int total_rows = 0;
    int translated_rows = 0;
    double kb_consumed = 0;  // two bytes a character: always a whole number of characters / 512
    qint64 total_characters = 0;
    int total_requests = 0;

    // One translated row of `characters` code points; the counters move only together.
    void addTranslatedRow(qint64 characters);
};

// Two decimals, a value exactly half way rounding to the even digit: 0.125 -> "0.12", 0.375 -> "0.38".
QString formatKb(double kb);

QString summaryText(const UsageCounters& c);     // the summary dialog's label
QString clipboardReport(const UsageCounters& c); // copy_to_clipboard's four lines
QString progressLabel(const UsageCounters& c);   // "Translating segment 3 of 10..."
QString completionLogLine(const UsageCounters& c);

}  // namespace tess::mt
