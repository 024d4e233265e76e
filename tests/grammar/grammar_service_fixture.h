#pragma once
// A grammar page whose service, key check and web site are fake servers on 127.0.0.1.

#include "grammar_page_fixture.h"

#include "platform/net_settings.h"
#include "support/core/fake_http_server.h"

#include <QPushButton>
#include <QTcpServer>

namespace tess::test {

// Points the grammar addresses at the fakes for its lifetime.
class GrammarNetScope {
public:
    GrammarNetScope(const FakeHttpServer& api, const FakeHttpServer& site) : m_saved(netSettings()) {
        QString base = api.url(QString()).toString();
        if (base.endsWith(QLatin1Char('/'))) base.chop(1);
        netSettings().grammarBaseUrl = base;
        netSettings().grammarSiteUrl = site.url(QStringLiteral("/")).toString();
        netSettings().grammarTimeoutMs = 3000;
        netSettings().grammarSiteTimeoutMs = 1000;
        netSettings().keyVerificationTimeoutMs = 3000;
    }
    ~GrammarNetScope() { netSettings() = m_saved; }

private:
    NetSettings m_saved;
};

// A loopback address where nothing listens.
inline QString closedUrl() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

inline QByteArray editsJson(const QByteArray& edits) { return "{\"edits\": " + edits + "}"; }

class GrammarServiceFixture {
public:
    GrammarServiceFixture() : scope(api, site) {
        api.setDefaultReply(FakeReply::json(200, editsJson("[]")));
        page = std::make_unique<GrammarPageFixture>();
    }

    GrammarChecker* operator->() { return page->page; }

    // Clicks the switch and waits until its requests are answered.
    void clickSwitch() {
        page->page->toggle_grammar_check_button->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->page->requestInFlight(), 8000);
    }
    // Switches on with the key accepted and an empty first check.
    void switchOn() {
        api.enqueue(FakeReply::json(200, editsJson("[]")));  // key verification
        api.enqueue(FakeReply::json(200, editsJson("[]")));  // first check
        clickSwitch();
        QVERIFY(page->page->grammar_check_enabled);
        page->prompts.calls.clear();
    }

    FakeHttpServer api;
    FakeHttpServer site;
    GrammarNetScope scope;
    std::unique_ptr<GrammarPageFixture> page;
};

}  // namespace tess::test
