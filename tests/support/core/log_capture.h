#pragma once
// Records every log record offered to the application logger while it lives, even those the
// shipped (disabled) configuration discards.

#include "app/core/logger.h"

#include <QList>
#include <QMutex>
#include <QStringList>

namespace tess::test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    QList<LogRecord> records() const;
    QStringList messages() const;                 // every message, in order
    QStringList messages(LogLevel level) const;   // messages of one level
    bool contains(LogLevel level, const QString& message) const;
    bool containsPrefix(LogLevel level, const QString& prefix) const;
    void clear();

private:
    mutable QMutex m_lock;
    QList<LogRecord> m_records;
};

}  // namespace tess::test
