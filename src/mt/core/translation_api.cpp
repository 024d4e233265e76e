#include "mt/core/translation_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

namespace tess::mt {

namespace {

QList<QPair<QByteArray, QByteArray>> keyHeaders(const QString& apiKey, bool withBody) {
    QList<QPair<QByteArray, QByteArray>> headers{{QByteArray(KEY_HEADER), apiKey.toUtf8()}};
    if (withBody) headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    return headers;
}

bool mentionsLimit(const QString& reason) {
    const QString r = reason.toLower();
    return r.contains(u"limit") || r.contains(u"quota") || r == u"resource_exhausted";
}

bool mentionsKey(const QString& reason) {
    const QString r = reason.toLower();
    return r.startsWith(u"api_key") || r.contains(u"keyinvalid") || r.contains(u"keyexpired");
}

// Only identifier-like reasons are repeated in an error text: free text from the far side stays out.
QString printableReason(const QStringList& reasons) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_]{1,64}$"));
    for (const QString& r : reasons)
        if (identifier.match(r).hasMatch()) return r;
    return {};
}

QString statusName(int status, const QString& sentPhrase) {
    // The server's own phrase only when it looks like one: it is text from the far side.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z '-]{0,39}$"));
    const QString sent = sentPhrase.trimmed();
    const QString phrase = plain.match(sent).hasMatch() ? sent : reasonPhrase(status);
    return phrase.isEmpty() ? QString::number(status) : QStringLiteral("%1 %2").arg(status).arg(phrase);
}

}  // namespace

QUrl serviceUrl(const QUrl& base, const char* path) {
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
    const QJsonObject error = QJsonDocument::fromJson(body).object().value(u"error").toObject();
    for (const char* list : {"errors", "details"})
        for (const QJsonValue& e : error.value(QLatin1String(list)).toArray()) {
            const QString r = e.toObject().value(u"reason").toString();
            if (!r.isEmpty()) reasons.append(r);
        }
    const QString status = error.value(u"status").toString();
    if (!status.isEmpty()) reasons.append(status);
    return reasons;
}

ServiceError replyError(const http::Response& reply) {
    if (!reply.transportOk()) {
        const QString why = reply.error.isEmpty() ? QStringLiteral("no answer") : reply.error;
        return {ServiceError::Kind::Transport, 0, QStringLiteral("The translation service could not be reached: %1").arg(why)};
    }
    const int status = reply.status;
    const QStringList reasons = serviceReasons(reply.body);
    const QString reason = printableReason(reasons);
    const QString statusText = statusName(status, reply.reasonPhrase);
    const QString named = reason.isEmpty() ? statusText : QStringLiteral("%1, %2").arg(statusText, reason);
    const bool limit = std::any_of(reasons.cbegin(), reasons.cend(), mentionsLimit);
    if (status == 429 || (status == 403 && limit))
        return {ServiceError::Kind::Quota, status,
                QStringLiteral("The translation service's quota or rate limit is used up (status %1).").arg(named)};
    if (status == 401 || ((status == 400 || status == 403) && std::any_of(reasons.cbegin(), reasons.cend(), mentionsKey)))
        return {ServiceError::Kind::KeyRefused, status,
                QStringLiteral("The translation service refused the API key (status %1).").arg(named)};
    return {ServiceError::Kind::Status, status,
            QStringLiteral("The translation service answered with status %1.").arg(named)};
}

ServiceResult<QJsonObject> readJsonReply(const http::Response& reply) {
    if (!reply.transportOk() || reply.status != 200) return replyError(reply);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return ServiceError{ServiceError::Kind::Unreadable, 200,
                            QStringLiteral("The translation service's reply could not be read as JSON.")};
    return doc.object();
}

ServiceResult<QString> translationFromReply(const QJsonObject& reply, Reading reading) {
    const auto unreadable = [](const QString& what) {
        return ServiceError{ServiceError::Kind::Unreadable, 200,
                            QStringLiteral("The translation service's reply holds no %1.").arg(what)};
    };
    const bool strict = reading == Reading::Strict;
    const QJsonValue data = reply.value(u"data");
    if (strict && !data.isObject()) return unreadable(QStringLiteral("data"));
    if (!data.isUndefined() && !data.isObject()) return unreadable(QStringLiteral("data object"));
    const QJsonValue translations = data.toObject().value(u"translations");
    if (strict && !translations.isArray()) return unreadable(QStringLiteral("translations"));
    if (!translations.isUndefined() && !translations.isArray()) return unreadable(QStringLiteral("translations list"));
    const QJsonArray list = translations.toArray();
    if (list.isEmpty() || !list.first().isObject()) return unreadable(QStringLiteral("translation"));
    const QJsonValue text = list.first().toObject().value(u"translatedText");
    if (text.isString()) return text.toString();
    if (!strict && text.isUndefined()) return QString();
    return unreadable(QStringLiteral("translatedText"));
}

ServiceResult<QList<LanguageEntry>> languagesFromReply(const QJsonObject& reply) {
    const auto unreadable = [](const QString& what) {
        return ServiceError{ServiceError::Kind::Unreadable, 200,
                            QStringLiteral("The language list could not be read: %1.").arg(what)};
    };
    const QJsonValue data = reply.value(u"data");
    if (!data.isUndefined() && !data.isObject()) return unreadable(QStringLiteral("data is not an object"));
    const QJsonValue languages = data.toObject().value(u"languages");
    if (!languages.isUndefined() && !languages.isArray()) return unreadable(QStringLiteral("languages is not a list"));
    QList<LanguageEntry> entries;
    for (const QJsonValue& v : languages.toArray()) {
        const QJsonObject e = v.toObject();
        if (!v.isObject() || !e.value(u"language").isString()) return unreadable(QStringLiteral("an entry has no language"));
        entries.append({e.value(u"language").toString(), e.value(u"name").toString()});
    }
    return entries;
}

}  // namespace tess::mt
