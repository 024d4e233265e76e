/*
 * Turns the stored settings record into values the page can show and back again, and looks after
 * the file they come from. Loading never fails outright: loadPageSettings returns either the
 * file's record or the fallback one, and valuesFrom then replaces each unusable value with its
 * default. A typed size and a stored size pass through the same validateWindowSize. The functions
 * keep no state, so the caller carries the record and the path from step to step.
 */
#include "settings_page/core/page_settings.h"

#include <QFile>
#include <algorithm>
#include <limits>

namespace tess::page_settings {

using settings::Json;

Result<int> parseWholeNumber(const QString& text) {
    const QString quoted = QStringLiteral("'%1'").arg(text);
    // Working on whole code points lets a digit outside the 16-bit range count as one character.
    const QList<uint> chars = text.toUcs4();
    qsizetype i = 0;
    bool negative = false;
    // The increment steps past the sign while reading it. An empty text or a lone sign then leaves
    // nothing to parse and fails on the next line.
    if (!chars.isEmpty() && (chars[0] == U'+' || chars[0] == U'-')) negative = chars[i++] == U'-';
    if (i == chars.size()) return makeError(quoted + QStringLiteral(" is not a whole number."));
    qint64 value = 0;
    for (; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (QChar::category(c) != QChar::Number_DecimalDigit)
            return makeError(quoted + QStringLiteral(" is not a whole number."));
        value = value * 10 + QChar::digitValue(c);
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is:
        // it is at most 2147483647 before the next digit. The limit applies to the size without
        // its sign, so -2147483648 is refused too.
        if (value > std::numeric_limits<int>::max()) return makeError(quoted + QStringLiteral(" is too large."));
    }
    return int(negative ? -value : value);
}

Result<WindowSize> validateWindowSize(const QString& widthText, const QString& heightText) {
    const QString w = widthText.trimmed();
    const QString h = heightText.trimmed();
    if (w.isEmpty() || h.isEmpty()) return makeError(EMPTY_SIZE);
    const auto width = parseWholeNumber(w);
    if (!width) return width.error();
    const auto height = parseWholeNumber(h);
    if (!height) return height.error();
    // Zero and negative numbers parse well and are turned down here.
    if (*width < MIN_WIDTH || *height < MIN_HEIGHT) return makeError(SMALL_SIZE);
    return WindowSize{*width, *height};
}

WindowSize fitToScreen(WindowSize size, QSize available) {
    if (available.isValid() && !available.isEmpty()) {
        size.width = std::min(size.width, available.width());
        size.height = std::min(size.height, available.height());
    }
    // The minimum is applied last and so wins over the screen: 3000 x 2000 on a 700 x 500 screen
    // becomes 700 x 500 and then 800 x 600.
    return {std::max(size.width, MIN_WIDTH), std::max(size.height, MIN_HEIGHT)};
}

QString sizeFittedText(WindowSize asked, WindowSize fitted) {
    return QStringLiteral("The window size %1 x %2 does not fit the screen; it is reduced to %3 x %4.")
        .arg(asked.width)
        .arg(asked.height)
        .arg(fitted.width)
        .arg(fitted.height);
}

namespace {

// A stored size member as the text a user would have typed; empty when it is neither a whole
// JSON number nor a text.
QString sizeMemberText(const Json& size, const char* member, int fallback) {
    if (!size.is_object()) return QString::number(fallback);
    auto it = size.find(member);
    if (it == size.end()) return QString::number(fallback);
    if (it->is_number_integer()) return QString::number(it->get<qint64>());
    if (it->is_string()) return settings::toQString(*it);
    // An empty text makes validateWindowSize fail, so a member such as 900.5 or null costs the
    // whole stored size, whereas a missing member just takes its own fallback.
    return {};
}

bool boolOr(const Json& record, const char* key, bool fallback) {
    auto it = record.find(key);
    // There is no conversion: 1 or "true" gives the fallback.
    return it != record.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace

PageValues valuesFrom(const Json& record) {
    PageValues v;
    if (!record.is_object()) return v;
    v.showLicense = boolOr(record, "show_license", true);
    v.uiLanguage = settings::textOr(record, "ui_language", v.uiLanguage);
    const QString theme = settings::textOr(record, "theme", v.theme);
    if (theme == QLatin1String("light") || theme == QLatin1String("dark")) v.theme = theme;
    auto size = record.find("window_size");
    const Json stored = size != record.end() ? *size : Json::object();
    // The size is taken as a pair or not at all. A width of 1200 with no height gives 1200 x 680;
    // a width of "abc" with a height of 900 gives 1080 x 680.
    if (auto checked = validateWindowSize(sizeMemberText(stored, "width", 1080), sizeMemberText(stored, "height", 680)))
        v.size = *checked;
    v.googleCloudKey = settings::textOr(record, "google_cloud_api_key", {});
    v.saplingKey = settings::textOr(record, "sapling_api_key", {});
    return v;
}

Json recordFrom(const PageValues& v) {
    // Starts from an empty object, so other members the file may have held are not carried over.
    Json r = Json::object();
    r["show_license"] = v.showLicense;
    r["ui_language"] = settings::fromQString(v.uiLanguage);
    r["theme"] = settings::fromQString(v.theme);
    Json size = Json::object();
    size["width"] = v.size.width;
    size["height"] = v.size.height;
    r["window_size"] = size;
    r["google_cloud_api_key"] = settings::fromQString(v.googleCloudKey);
    r["sapling_api_key"] = settings::fromQString(v.saplingKey);
    return r;
}

Json redactedForLog(const Json& record) {
    Json copy = record;
    if (!copy.is_object()) return copy;
    for (const char* key : {"google_cloud_api_key", "sapling_api_key"}) {
        auto it = copy.find(key);
        // A key of the wrong type is masked too. An empty string stays, so the log still shows
        // that no key was set.
        if (it != copy.end() && !(it->is_string() && it->get_ref<const std::string&>().empty())) *it = "***";
    }
    return copy;
}

Result<QString> backUpFile(const QString& path) {
    QString target = path + QStringLiteral(".bak");
    // Tries ".bak", then ".bak2", ".bak3" and so on until a name is free, which leaves earlier
    // backups alone.
    for (int n = 2; QFile::exists(target); ++n) target = path + QStringLiteral(".bak") + QString::number(n);
    QFile file(path);
    if (!file.rename(target)) return makeError(file.errorString());
    return target;
}

LoadResult loadPageSettings(const QString& path) {
    LoadResult result;
    // Set before reading, so that both failing paths return a usable record.
    result.record = settings::FALLBACK_SETTINGS();
    auto read = settings::readSettingsFile(path);
    if (read) {
        result.kind = LoadResult::Kind::Read;
        result.record = std::move(read).value();
        return result;
    }
    result.error = read.errorMessage();
    // A file that does not exist keeps the kind Missing, with the read error filled in; only one
    // that exists and cannot be read is moved.
    if (!QFile::exists(path)) return result;
    result.kind = LoadResult::Kind::Broken;
    if (auto moved = backUpFile(path)) result.backupPath = *moved;
    else result.backupError = moved.errorMessage();
    return result;
}

std::optional<bool> storedShowLicense(const QString& path) {
    auto read = settings::readSettingsFile(path);
    if (!read) return std::nullopt;
    auto it = read->find("show_license");
    if (it == read->end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

}  // namespace tess::page_settings
