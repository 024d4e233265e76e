// Scores text pairs from standard input: one pair per line, the two texts separated by a tab
// (UTF-8; a line without a tab scores its text against the empty text). Prints per line the
// token-set ratio, the gestalt ratio x 100 and their average, the last two with two decimals,
// separated by tabs.
//
//   printf 'Hello world\tHello world again\n' | bench_similarity_pairs
//   100	78.57	89.29

#include "platform/similarity.h"

#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tab = line.find('\t');
        const QString a = QString::fromUtf8(line.data(), qsizetype(tab == std::string::npos ? line.size() : tab));
        const QString b = tab == std::string::npos ? QString() : QString::fromUtf8(line.data() + tab + 1, qsizetype(line.size() - tab - 1));
        const tess::sim::PairScore s = tess::sim::scorePair(a, b);
        std::printf("%d\t%s\t%s\n", s.fuzz, qPrintable(tess::sim::formatTwoDecimals(s.sequence)),
                    qPrintable(tess::sim::formatTwoDecimals(s.average)));
    }
    return 0;
}
