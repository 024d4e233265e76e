/*
 * Builds the translate and language-list requests and turns the replies into values or sorted
 * errors. A caller sends a built request itself and passes the response to readJsonReply(), which
 * hands anything but a 200 to replyError(); the decoded object then goes to translationFromReply()
 * or languagesFromReply(). Failures travel as ServiceError values whose kind decides what the
 * caller does. Text from the service is masked and checked against a pattern before it enters a
 * status message, while the sorting itself uses the unmasked reasons.
 */
#include "mt/core/translation_api.h"

#include "platform/service_text.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace tess::mt {

namespace {

using json::Json;

QList<QPair<QByteArray, QByteArray>> keyHeaders(const QString& apiKey, bool withBody) {
    QList<QPair<QByteArray, QByteArray>> headers{{QByteArray(KEY_HEADER), apiKey.toUtf8()}};
    if (withBody) headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    return headers;
}

// Lower case lets one test cover several spellings: "rateLimitExceeded" matches through "limit"
// and "quotaExceeded" through "quota". RESOURCE_EXHAUSTED holds neither word and is compared
// whole.
bool mentionsLimit(const QString& reason) {
    const QString r = reason.toLower();
    return r.contains(u"limit") || r.contains(u"quota") || r == u"resource_exhausted";
}

// Covers both styles of reason: "API_KEY_INVALID" matches by its start, "keyInvalid" by the word
// inside it.
bool mentionsKey(const QString& reason) {
    const QString r = reason.toLower();
    return r.startsWith(u"api_key") || r.contains(u"keyinvalid") || r.contains(u"keyexpired");
}

// Only identifier-like reasons are repeated in an error text: free text from the far side stays
// out. The key is masked first, so a reason made of it no longer looks like an identifier.
QString printableReason(const QStringList& reasons, const QString& apiKey) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_]{1,64}$"));
    for (const QString& r : reasons) {
        const QString masked = withoutKey(r, apiKey);
        if (identifier.match(masked).hasMatch()) return masked;
    }
    return {};
}

QString statusName(int status, const QString& sentPhrase, const QString& apiKey) {
    // The server's own phrase only when it looks like one: it is text from the far side.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z '-]{0,39}$"));
    const QString sent = withoutKey(sentPhrase, apiKey).trimmed();
    // Falls back to the built-in phrase when the sent one is empty or does not fit the pattern. A
    // 404 without a usable phrase reads "404 Not Found"; a status that reasonPhrase() does not
    // list is shown as the bare number.
    const QString phrase = plain.match(sent).hasMatch() ? sent : reasonPhrase(status);
    return phrase.isEmpty() ? QString::number(status) : QStringLiteral("%1 %2").arg(status).arg(phrase);
}

// get<std::string>() throws on any other JSON type, so callers must test is_string() first.
QString text(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

// The member, or none when the value is no object or lacks it.
const Json* member(const Json& object, const char* name) {
    // The pointer returned below leads into the caller's document and is valid only while that
    // document lives unchanged.
    if (!object.is_object()) return nullptr;
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// The member's text; empty when it is missing or no text.
QString textMember(const Json& object, const char* name) {
    const Json* value = member(object, name);
    return value && value->is_string() ? text(*value) : QString();
}

}  // namespace

QUrl serviceUrl(const QUrl& base, const char* path) {
    // Trailing slashes are dropped because the path brings its own leading one: a base path
    // "/api/" becomes "/api/language/translate/v2", without a double slash. A query or fragment of
    // the base is cleared.
    QUrl url = base;
    QString basePath = url.path();
    while (basePath.endsWith(u'/')) basePath.chop(1);
    url.setPath(basePath + QString::fromLatin1(path));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

http::Request translateRequest(const QUrl& base, const TranslateParams& p, int timeoutMs) {
    http::Request r;
    r.method = "POST";
    r.url = serviceUrl(base, TRANSLATE_PATH);
    r.headers = keyHeaders(p.apiKey, true);
    r.body = http::formEncode({{QStringLiteral("q"), p.text},
                               {QStringLiteral("source"), p.source},
                               {QStringLiteral("target"), p.target},
                               {QStringLiteral("format"), QStringLiteral("text")}});
    r.timeoutMs = timeoutMs;
    return r;
}

http::Request languagesRequest(const QUrl& base, const QString& apiKey, bool englishNames, int timeoutMs) {
    http::Request r;
    r.method = "GET";
    // serviceUrl() clears the query, so the display language has to be added after this call.
    r.url = serviceUrl(base, LANGUAGES_PATH);
    // Not a secret: the display language may stay in the address of a GET.
    if (englishNames) r.url.setQuery(QStringLiteral("target=en"));
    r.headers = keyHeaders(apiKey, false);
    r.timeoutMs = timeoutMs;
    return r;
}

QString reasonPhrase(int status) {
    switch (status) {
    case 200: return QStringLiteral("OK");
    case 201: return QStringLiteral("Created");
    case 202: return QStringLiteral("Accepted");
    case 204: return QStringLiteral("No Content");
    case 301: return QStringLiteral("Moved Permanently");
    case 302: return QStringLiteral("Found");
    case 304: return QStringLiteral("Not Modified");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 408: return QStringLiteral("Request Timeout");
    case 413: return QStringLiteral("Payload Too Large");
    case 429: return QStringLiteral("Too Many Requests");
    case 500: return QStringLiteral("Internal Server Error");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    default: return {};
    }
}

QStringList serviceReasons(const QByteArray& body) {
    QStringList reasons;
    // A body that is not JSON, or has no error member, gives an empty list; replyError() then
    // sorts by the status alone.
    const auto decoded = json::parseGuarded(body);
    const Json* error = decoded ? member(*decoded, "error") : nullptr;
    if (!error) return reasons;
    // The order of collection decides what the user sees: printableReason() takes the first
    // presentable entry, so the detailed reasons come before the general status.
    for (const char* list : {"errors", "details"}) {
        const Json* entries = member(*error, list);
        if (!entries || !entries->is_array()) continue;
        for (const Json& e : *entries)
            if (const QString reason = textMember(e, "reason"); !reason.isEmpty()) reasons.append(reason);
    }
    if (const QString status = textMember(*error, "status"); !status.isEmpty()) reasons.append(status);
    return reasons;
}

std::optional<ServiceError> unsendableKey(const QString& apiKey) {
    if (!holdsControlCharacter(apiKey)) return std::nullopt;
    return ServiceError{ServiceError::Kind::KeyRefused, 0, KEY_HOLDS_CONTROL_CHARACTERS + QLatin1Char('.')};
}

// The order of the tests sets the kind. Oversized and broken replies come first, then a missing
// answer, and only a complete reply is sorted by status and reasons. Quota is tested before the
// key, so a 403 that names both is a Quota error.
ServiceError replyError(const http::Response& reply, const QString& apiKey) {
    if (reply.error == http::REPLY_TOO_LARGE) return {ServiceError::Kind::Unreadable, 0, http::REPLY_TOO_LARGE};
    // The service answered, but its reply broke off (a body that would not inflate).
    if (!reply.transportOk() && reply.status != 0)
        return {ServiceError::Kind::Unreadable, 0,
                QStringLiteral("The translation service's reply could not be read: %1.").arg(reply.error)};
    if (!reply.transportOk()) {
        const QString why = reply.error.isEmpty() ? QStringLiteral("no answer") : withoutKey(reply.error, apiKey);
        return {ServiceError::Kind::Transport, 0, QStringLiteral("The translation service could not be reached: %1").arg(why)};
    }
    const int status = reply.status;
    const QStringList reasons = serviceReasons(reply.body);
    const QString reason = printableReason(reasons, apiKey);
    const QString statusText = statusName(status, reply.reasonPhrase, apiKey);
    const QString named = reason.isEmpty() ? statusText : QStringLiteral("%1, %2").arg(statusText, reason);
    // Looks through all reasons, not just the one that is printed, because the telling one may
    // stand later in the list.
    const bool limit = std::any_of(reasons.cbegin(), reasons.cend(), mentionsLimit);
    // A 429 is enough by itself, but a 403 needs a reason that speaks of a limit, since it can
    // also mean a refused key or a plain denial.
    if (status == 429 || (status == 403 && limit))
        return {ServiceError::Kind::Quota, status,
                QStringLiteral("The translation service's quota or rate limit is used up (status %1).").arg(named)};
    // A 400 with the reasons badRequest and API_KEY_INVALID is a KeyRefused error through the
    // second one, while its text shows the first: "status 400 Bad Request, badRequest".
    if (status == 401 || ((status == 400 || status == 403) && std::any_of(reasons.cbegin(), reasons.cend(), mentionsKey)))
        return {ServiceError::Kind::KeyRefused, status,
                QStringLiteral("The translation service refused the API key (status %1).").arg(named)};
    return {ServiceError::Kind::Status, status,
            QStringLiteral("The translation service answered with status %1.").arg(named)};
}

ServiceResult<Json> readJsonReply(const http::Response& reply, const QString& apiKey) {
    // Other success codes are errors as well: a 204 carries no translation to read.
    if (!reply.transportOk() || reply.status != 200) return replyError(reply, apiKey);
    auto decoded = json::parseGuarded(reply.body);
    // A reply beyond the reader's limits gets its own message, so that it is not mistaken for
    // broken JSON.
    if (!decoded && decoded.error().code == json::BEYOND_LIMITS)
        return ServiceError{ServiceError::Kind::Unreadable, 200,
                            QStringLiteral("The translation service's reply could not be read: ") + decoded.errorMessage()};
    // An array or a bare value is refused too, so the callers that read the reply start from an
    // object.
    if (!decoded || !decoded->is_object())
        return ServiceError{ServiceError::Kind::Unreadable, 200,
                            QStringLiteral("The translation service's reply could not be read as JSON.")};
    return std::move(decoded).value();
}

QString replyLogText(const QByteArray& body, const QString& apiKey) {
    const auto decoded = json::parseGuarded(body);
    // Only the size is logged for a body that does not parse, so its raw text stays out of the
    // log.
    if (!decoded) return QStringLiteral("(%1 bytes, not JSON)").arg(body.size());
    return shortServiceText(json::compactText(*decoded), apiKey);
}

// Both readings refuse a member of the wrong type; they differ on missing ones. For an empty
// object {} the strict reading stops at "data", while the lenient one passes on null pointers and
// fails at "translation", as there is no first entry.
ServiceResult<QString> translationFromReply(const Json& reply, Reading reading) {
    const auto unreadable = [](const QString& what) {
        return ServiceError{ServiceError::Kind::Unreadable, 200,
                            QStringLiteral("The translation service's reply holds no %1.").arg(what)};
    };
    const bool strict = reading == Reading::Strict;
    const Json* data = member(reply, "data");
    if (strict && !(data && data->is_object())) return unreadable(QStringLiteral("data"));
    if (data && !data->is_object()) return unreadable(QStringLiteral("data object"));
    const Json* translations = data ? member(*data, "translations") : nullptr;
    if (strict && !(translations && translations->is_array())) return unreadable(QStringLiteral("translations"));
    if (translations && !translations->is_array()) return unreadable(QStringLiteral("translations list"));
    if (!translations || translations->empty() || !translations->front().is_object())
        return unreadable(QStringLiteral("translation"));
    const Json* translated = member(translations->front(), "translatedText");
    if (translated && translated->is_string()) return text(*translated);
    // In the lenient reading {"data":{"translations":[{}]}} gives an empty text. A translatedText
    // that is present but is a number, for example, falls through to the error in both readings.
    if (!strict && !translated) return QString();
    return unreadable(QStringLiteral("translatedText"));
}

ServiceResult<QList<LanguageEntry>> languagesFromReply(const Json& reply) {
    const auto unreadable = [](const QString& what) {
        return ServiceError{ServiceError::Kind::Unreadable, 200,
                            QStringLiteral("The language list could not be read: %1.").arg(what)};
    };
    const Json* data = member(reply, "data");
    if (data && !data->is_object()) return unreadable(QStringLiteral("data is not an object"));
    const Json* languages = data ? member(*data, "languages") : nullptr;
    if (languages && !languages->is_array()) return unreadable(QStringLiteral("languages is not a list"));
    QList<LanguageEntry> entries;
    // A missing list is a success with no entries, so a caller has to tell an empty list from an
    // error.
    if (!languages) return entries;
    for (const Json& entry : *languages) {
        const Json* code = member(entry, "language");
        // One bad entry fails the whole list, so a caller does not get a partial one. A missing
        // name is accepted and stays empty; languageMap() later shows the code in its place.
        if (!code || !code->is_string()) return unreadable(QStringLiteral("an entry has no language"));
        entries.append({text(*code), textMember(entry, "name")});
    }
    return entries;
}

}  // namespace tess::mt
