/*
 * Builds the service's request and interprets its answer, leaving the sending to the caller. One
 * private builder supplies both the bytes to send and the logged text, so the log shows the same
 * members apart from the key. readReply checks transport, status, JSON syntax and the top-level
 * type in that order, and the first failure is both logged and returned.
 */
#include "grammar/core/sapling_client.h"

#include "app/core/logger.h"
#include "platform/json_guard.h"
#include "platform/service_text.h"

#include <QUuid>

namespace tess::grammar {

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

QString newSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

// Members are initialised in the order the class declares them, so url_endpoint must stay declared
// after hostname and pathname. The parts are joined without adding separators: the default path
// "/api/v1/" supplies both slashes around it, and editsUrl appends "edits". The session id is made
// once, so requests that pass none share it for the life of the client.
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
    // The replace handler writes U+FFFD for bytes that are not valid UTF-8, where the default
    // handler would throw.
    return QByteArray::fromStdString(body(text, session_id, lang, true).dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString SaplingClient::loggedBody(const QString& text, const QString& session_id, const QString& lang) const {
    return json::compactText(body(text, session_id, lang, false));
}

namespace {

// The service's own short reason for a refused request, from the members its error replies use.
QString refusalReason(const QByteArray& body, const QString& apiKey) {
    const auto decoded = json::parseGuarded(body);
    if (!decoded || !decoded->is_object()) return {};
    // A member that is not a string is passed over: with a numeric "msg" and a text "error", the
    // latter becomes the reason.
    for (const char* member : {"msg", "message", "error"}) {
        const auto it = decoded->find(member);
        if (it != decoded->end() && it->is_string())
            return shortServiceText(QString::fromStdString(it->get<std::string>()), apiKey);
    }
    return {};
}

// Gives the log a count instead of the edits themselves. A missing or wrongly typed list is not a
// failure here; editsFromReply decides that later.
QString editCount(const Json& reply) {
    const auto it = reply.find("edits");
    if (it == reply.end() || !it->is_array()) return QStringLiteral("no edits");
    return QStringLiteral("%1 edits").arg(it->size());
}

}  // namespace

Result<Json> SaplingClient::readReply(const EditsReply& reply, const QString& apiKey) {
    auto fail = [](const QString& text) -> Result<Json> {
        logger().error(QStringLiteral("Error fetching edits: ") + text);
        return Error{text};
    };
    if (!reply.transportOk) return fail(withoutKey(reply.transportError, apiKey));
    if (reply.status < 200 || reply.status > 299) {
        const QString reason = refusalReason(reply.body, apiKey);
        return fail(QStringLiteral("HTTP %1").arg(reply.status) + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
    auto decoded = json::parseGuarded(reply.body);
    if (!decoded) {
        // The reader's own message is passed on only when a limit was exceeded; other parse
        // failures get a fixed text.
        return fail(decoded.error().code != json::BEYOND_LIMITS ? QStringLiteral("The reply is not valid JSON.")
                                 : QStringLiteral("The reply cannot be read: ") + decoded.errorMessage());
    }
    if (!decoded->is_object()) return fail(QStringLiteral("The reply is not a JSON object."));
    logger().info(QStringLiteral("Edits fetched successfully"));
    logger().info(QStringLiteral("Response data: ") + editCount(*decoded));
    return std::move(decoded).value();
}

}  // namespace tess::grammar
