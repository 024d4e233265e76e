/*
 * Collects log records through the logger's tap: the callback appends under the mutex, and the
 * queries filter a copy taken under the same mutex, so they search without holding it.
 */
#include "support/core/log_capture.h"

#include <QMutexLocker>

namespace tess::test {

LogCapture::LogCapture() {
    setLogTap([this](const LogRecord& r) {
        QMutexLocker lock(&m_lock);
        m_records.append(r);
    });
}

// Takes the tap away first, because its callback holds `this` and must not run once the list and
// mutex are gone.
LogCapture::~LogCapture() { setLogTap({}); }

QList<LogRecord> LogCapture::records() const {
    QMutexLocker lock(&m_lock);
    return m_records;
}

QStringList LogCapture::messages() const {
    QStringList out;
    for (const auto& r : records()) out << r.message;
    return out;
}

QStringList LogCapture::messages(LogLevel level) const {
    QStringList out;
    for (const auto& r : records())
        if (r.level == level) out << r.message;
    return out;
}

bool LogCapture::contains(LogLevel level, const QString& message) const { return messages(level).contains(message); }

bool LogCapture::containsPrefix(LogLevel level, const QString& prefix) const {
    for (const auto& m : messages(level))
        if (m.startsWith(prefix)) return true;
    return false;
}

void LogCapture::clear() {
    QMutexLocker lock(&m_lock);
    m_records.clear();
}

}  // namespace tess::test
