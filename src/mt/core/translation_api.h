#pragma once
// The requests to the cloud translation service (version 2) and the reading of its replies, for
// every caller: the table's pre-translation, the page's worker and the page's language lists.
//
// What goes over the wire:
//   POST <base>/language/translate/v2
//        X-Goog-Api-Key: <key>
//        Content-Type: application/x-www-form-urlencoded
//        q=<text>&source=<code>&target=<code>&format=text
//   GET  <base>/language/translate/v2/languages          (validation: no parameter)
//   GET  <base>/language/translate/v2/languages?target=en (the page's lists)
//        X-Goog-Api-Key: <key>
// The key travels only in its header, never in the address, so no address that reaches a log line
// or an error text can carry it; `format=text` keeps the service from answering with HTML entities.

#include "platform/http_client.h"
#include "platform/json_guard.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace tess::mt {

inline constexpr char TRANSLATE_PATH[] = "/language/translate/v2";
inline constexpr char LANGUAGES_PATH[] = "/language/translate/v2/languages";
inline constexpr char KEY_HEADER[] = "X-Goog-Api-Key";

// Why a request gave no usable answer. The text never holds the key or an address with a query,
// and quotes nothing of the reply but an identifier-like reason or status phrase.
struct ServiceError {
    enum class Kind {
        Transport,   // no answer: no connection, time-out, TLS, refused re-entry...
        Status,      // an answer other than 200
        Quota,       // 403 or 429 whose reason says a limit or quota is used up
        KeyRefused,  // the service refused the key (its reason says so, or 401)
        Unreadable,  // status 200 but not the JSON the caller reads, a reply over the size limit,
                     // or one that broke off
    };
    Kind kind = Kind::Transport;
    int status = 0;  // 0 when there was no answer
    QString text;
};

template <typename T>
class ServiceResult {
public:
    ServiceResult(T value) : m_data(std::move(value)) {}
    ServiceResult(ServiceError error) : m_data(std::move(error)) {}
    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(m_data); }
    const ServiceError& error() const { return std::get<1>(m_data); }

private:
    std::variant<T, ServiceError> m_data;
};

struct TranslateParams {
    QString text;
    QString source;
    QString target;
    QString apiKey;
};

http::Request translateRequest(const QUrl& base, const TranslateParams& params, int timeoutMs);
// englishNames adds `target=en`, which asks for display names in English (the page's lists).
http::Request languagesRequest(const QUrl& base, const QString& apiKey, bool englishNames, int timeoutMs);

// The key travels in a header, where a control character would end the header early: such a key
// is never sent, and this is the request's failure. None for a key that may go.
std::optional<ServiceError> unsendableKey(const QString& apiKey);

// The service address joined with a path; a base with a path of its own keeps it.
QUrl serviceUrl(const QUrl& base, const char* path);

// Any reply that is not a status-200 answer, as an error. Names the status with its reason phrase
// and the service's reason; apiKey is masked in both before they are weighed, so a reason or a
// phrase that is the key (or holds it) is left out.
ServiceError replyError(const http::Response& reply, const QString& apiKey);
QString reasonPhrase(int status);
// The service's own reasons for a refused request (error.errors[].reason, error.details[].reason,
// error.status), unmasked: for sorting the failure, not for showing.
QStringList serviceReasons(const QByteArray& body);

// Status 200 and a JSON object (through the guarded reader), else the error.
ServiceResult<json::Json> readJsonReply(const http::Response& reply, const QString& apiKey);

// A reply body as one short line for the log: the JSON it holds written out again, the key
// masked, cut; "(N bytes, not JSON)" otherwise. Never the raw bytes.
QString replyLogText(const QByteArray& body, const QString& apiKey);

// The translation along data.translations[0].translatedText. Strict: every step must be there
// (the table's reading). Lenient: a missing data or translations counts as empty, a missing
// translatedText as the empty text, but no first translation is still an error (the page's).
enum class Reading { Strict, Lenient };
ServiceResult<QString> translationFromReply(const json::Json& reply, Reading reading);

// One language-list entry; name is empty when the entry has none.
struct LanguageEntry {
    QString code;
    QString name;
};
// data.languages as entries: a missing data or languages is an empty list; an entry that is not an
// object or has no text `language` is an error.
ServiceResult<QList<LanguageEntry>> languagesFromReply(const json::Json& reply);

}  // namespace tess::mt
