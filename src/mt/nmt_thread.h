#pragma once
// One translation of the machine-translation page, off the GUI thread: one translate request and
// exactly one of the two signals. The owner lets the thread's end delete it (finished ->
// deleteLater) and never destroys it while it runs.

#include "app/core/guard.h"
#include "mt/core/translation_api.h"

#include <QString>

namespace tess {

class NMTThread : public WorkerThread {
    Q_OBJECT
public:
    NMTThread(const QString& src_texts, const QString& src_lang, const QString& tgt_lang, const QString& google_api_key);

    // The page form of the translate request, with its log lines.
    static mt::ServiceResult<QString> translate_with_google(const QString& text, const QString& src_lang,
                                                            const QString& tgt_lang, const QString& api_key);

    const QString src_texts;
    const QString src_lang;
    const QString tgt_lang;
    const QString google_api_key;

Q_SIGNALS:
    void translation_done(const QString& text);
    void translation_error(const QString& error);

protected:
    void work() override;
};

}  // namespace tess
