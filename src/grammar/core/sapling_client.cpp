#include "grammar/core/sapling_client.h"

#include "app/core/logger.h"

#include <QUuid>

namespace tess::grammar {

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

QString dumpText(const Json& j) { return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace)); }

}  // namespace

QString newSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

SaplingClient::SaplingClient(QString key, QString defaultHostname, int timeoutSeconds, const QString& host,
                             const QString& path)
    : api_key(std::move(key)),
      timeout(timeoutSeconds),
      hostname(host.isEmpty() ? std::move(defaultHostname) : host),
      pathname(path.isEmpty() ? DEFAULT_PATHNAME : path),
      url_endpoint(hostname + pathname),
      default_session_id(newSessionId()) {}

QUrl SaplingClient::editsUrl() const { return QUrl(url_endpoint + QStringLiteral("edits")); }

Json SaplingClient::body(const QString& text, const QString& session_id, const QString& lang, bool withKey) const {
    Json j = Json::object();
    if (withKey) j["key"] = utf8(api_key);
    j["text"] = utf8(text);
    j["session_id"] = utf8(session_id.isEmpty() ? default_session_id : session_id);
    j["lang"] = utf8(lang);
    return j;
}

QByteArray SaplingClient::editsBody(const QString& text, const QString& session_id, const QString& lang) const {
    return QByteArray::fromStdString(body(text, session_id, lang, true).dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString SaplingClient::loggedBody(const QString& text, const QString& session_id, const QString& lang) const {
    return dumpText(body(text, session_id, lang, false));
}

Result<Json> SaplingClient::readReply(const EditsReply& reply) {
    auto fail = [](const QString& text) -> Result<Json> {
        logger().error(QStringLiteral("Error fetching edits: ") + text);
        return Error{text};
    };
    if (!reply.transportOk) return fail(reply.transportError);
    if (reply.status < 200 || reply.status > 299)
        return fail(QStringLiteral("HTTP %1: ").arg(reply.status) + QString::fromUtf8(reply.body));
    Json decoded = Json::parse(reply.body.constBegin(), reply.body.constEnd(), nullptr, false);
    if (decoded.is_discarded()) return fail(QStringLiteral("The reply is not valid JSON."));
    if (!decoded.is_object()) return fail(QStringLiteral("The reply is not a JSON object."));
    logger().info(QStringLiteral("Edits fetched successfully"));
    logger().info(QStringLiteral("Response data: ") + dumpText(decoded));
    return decoded;
}

}  // namespace tess::grammar
