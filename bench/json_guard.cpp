// The guarded JSON reader on texts that pass every limit:
// - objects each at the 10,000-member limit with three-letter keys, filling 1 MiB (the shape of a
//   hostile settings.json), through parseGuarded and through nlohmann's own parse;
// - the anchor: nlohmann's parse of a 1 MiB array of numbers, and parseGuarded of the same text;
// - 64 nested levels, each holding many members after the one that leads deeper (every growth of
//   an outer object used to copy everything below it).
// Target: the objects at the limit through parseGuarded in no more than twice the anchor's time.
// The cases alternate within each round and the medians are compared, so a busy machine slows
// both sides alike.
//
//   bench_json_guard [rounds]   (default 9)

#include "platform/json_guard.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using tess::json::Json;

constexpr qint64 kMiB = 1024 * 1024;

double seconds(const std::function<void()>& run) {
    QElapsedTimer clock;
    clock.start();
    run();
    return clock.nsecsElapsed() / 1e9;
}

QByteArray threeLetters(int i) {
    const char letters[] = {char('a' + i / 676 % 26), char('a' + i / 26 % 26), char('a' + i % 26)};
    return QByteArray(letters, 3);
}

QByteArray objectAtTheLimit(int members, int salt) {
    QByteArray out = "{";
    for (int i = 0; i < members; ++i)
        out += (i ? ",\"" : "\"") + threeLetters(i) + "\":" + QByteArray::number((i + salt) % 10);
    return out + "}";
}

// As many objects at the limit as fit in 1 MiB, as members of one outer object.
QByteArray objectsAtTheLimit(int* count) {
    QByteArray out = "{";
    for (*count = 0;; ++*count) {
        const QByteArray next = (*count ? ",\"o" : "\"o") + QByteArray::number(*count) + "\":" + objectAtTheLimit(10000, *count);
        if (out.size() + next.size() + 1 > kMiB) break;
        out += next;
    }
    return out + "}";
}

QByteArray arrayOfNumbers(int* count) {
    QByteArray out = "[";
    for (*count = 0;; ++*count) {
        const QByteArray next = (*count ? "," : "") + QByteArray::number(*count);
        if (out.size() + next.size() + 1 > kMiB) break;
        out += next;
    }
    return out + "]";
}

// Level after level, the member leading deeper comes first and 1,000 small members follow it.
QByteArray deepWithSiblings(int levels) {
    QByteArray tail;
    for (int i = 0; i < 1000; ++i) tail += ",\"" + threeLetters(i) + "\":" + QByteArray::number(i % 10);
    QByteArray out = "{\"end\":true}";
    for (int level = 1; level < levels; ++level) out = "{\"next\":" + out + tail + "}";
    return out;
}

void parseNlohmann(const QByteArray& text) {
    const Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) std::abort();
}

void parseGuarded(const QByteArray& text) {
    const auto parsed = tess::json::parseGuarded(text);
    if (!parsed.ok()) {
        std::printf("refused: %s\n", qPrintable(parsed.errorMessage()));
        std::abort();
    }
}

double median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, app.arguments().value(1, QStringLiteral("9")).toInt());
    int objects = 0, numbers = 0;
    const QByteArray atTheLimit = objectsAtTheLimit(&objects);
    const QByteArray anchor = arrayOfNumbers(&numbers);
    const QByteArray deep = deepWithSiblings(64);
    if (!tess::json::checkLimits(atTheLimit).ok() || !tess::json::checkLimits(anchor).ok() ||
        !tess::json::checkLimits(deep).ok())
        std::abort();

    struct Case {
        const char* what;
        const QByteArray& text;
        void (*parse)(const QByteArray&);
        std::vector<double> runs;
    };
    std::vector<Case> cases = {
        {"anchor: nlohmann, array of numbers", anchor, parseNlohmann, {}},
        {"parseGuarded, array of numbers", anchor, parseGuarded, {}},
        {"parseGuarded, objects at the limit", atTheLimit, parseGuarded, {}},
        {"nlohmann, objects at the limit", atTheLimit, parseNlohmann, {}},
        {"parseGuarded, 64 levels with siblings", deep, parseGuarded, {}},
        {"nlohmann, 64 levels with siblings", deep, parseNlohmann, {}},
    };
    for (int round = 0; round < rounds; ++round)
        for (Case& c : cases) c.runs.push_back(seconds([&] { c.parse(c.text); }));

    std::printf("Texts: %d objects of 10,000 members, %lld bytes; array of %d numbers, %lld bytes;\n"
                "       64 levels of 1,001 members, %lld bytes. Median of %d rounds:\n",
                objects, (long long)atTheLimit.size(), numbers, (long long)anchor.size(), (long long)deep.size(), rounds);
    for (const Case& c : cases) std::printf("  %-40s %8.4f s\n", c.what, median(c.runs));
    const double ratio = median(cases[2].runs) / median(cases[0].runs);
    std::printf("Objects at the limit through parseGuarded: %.2f x the anchor (target at most 2.00): %s\n", ratio,
                ratio <= 2.0 ? "met" : "MISSED");
    return ratio <= 2.0 ? 0 : 1;
}
