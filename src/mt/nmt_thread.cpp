/*
 * Carries out one translation on a worker thread. work() passes the values fixed at construction
 * to translate_with_google, which blocks on the request and returns either the translated text or
 * an error. work() then turns that result into one signal for the page. No widget is touched here.
 */
#include "mt/nmt_thread.h"

#include "app/core/logger.h"
#include "mt/core/service_config.h"
#include "platform/service_text.h"

namespace tess {

// The copies are const members, so the worker can read them without a lock.
NMTThread::NMTThread(const QString& text, const QString& source, const QString& target, const QString& key)
    : src_texts(text), src_lang(source), tgt_lang(target), google_api_key(key) {}

mt::ServiceResult<QString> NMTThread::translate_with_google(const QString& text, const QString& src_lang,
                                                            const QString& tgt_lang, const QString& api_key) {
    // Returns before any request is made, with the same kind of error as a failed reply.
    if (const auto refused = mt::unsendableKey(api_key)) {
        logger().error(QStringLiteral("Error during API request: ") + refused->text);
        return *refused;
    }
    const mt::ServiceConfig config = mt::serviceConfig();
    const http::Response reply = http::sendBlocking(
        mt::translateRequest(config.baseUrl, {text, src_lang, tgt_lang, api_key}, config.requestTimeoutMs));
    // The lambda gathers the outcomes in one result, so a single log line below covers each
    // failure.
    mt::ServiceResult<QString> result = [&]() -> mt::ServiceResult<QString> {
        if (reply.transportOk()) {
            logger().info(QStringLiteral("API request sent. Response status code: ") + QString::number(reply.status));
            // The reply as read, not its bytes: short, on one line, and never with the key.
            logger().info(QStringLiteral("API response content: ") + mt::replyLogText(reply.body, api_key));
            if (reply.status != 200)
                logger().error(QStringLiteral("API request failed with status code: ") + QString::number(reply.status));
        }
        // Reached after a failed transport or a status other than 200 too: the branch above only
        // logs, and the error returned comes from the readers here.
        const auto json = mt::readJsonReply(reply, api_key);
        if (!json) return json.error();
        return mt::translationFromReply(json.value(), mt::Reading::Lenient);
    }();
    if (!result) logger().error(QStringLiteral("Error during API request: ") + result.error().text);
    return result;
}

void NMTThread::work() {
    logger().info(QStringLiteral("Running translation with Google Cloud API"));
    const auto result = translate_with_google(src_texts, src_lang, tgt_lang, google_api_key);
    if (!result) {
        logger().error(QStringLiteral("Error: ") + result.error().text);
        Q_EMIT translation_error(result.error().text);
        return;
    }
    logger().info(QStringLiteral("Translated text: ") + withoutKey(result.value(), google_api_key));
    // The page gets the text as translated; only the log line above has the key removed.
    Q_EMIT translation_done(result.value());
}

}  // namespace tess
