#pragma once
// The application logger.
//
// A small leveled-logging facility with a root logger and named loggers beneath it: a record is
// dropped below the effective threshold (a logger's own, else the root's, WARNING by default), and
// otherwise goes to the logger's handlers and then to the root's. The program builds its set-up
// object with logging disabled, so every record is discarded, but the whole facility works when
// enabled: numbered runs, one line format, a log file plus a console copy on standard error.

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tess {

enum class LogLevel { Debug = 10, Info = 20, Warning = 30, Error = 40 };
QString levelName(LogLevel level);

inline const QString LOG_FILE = QStringLiteral("settings/logger.log");

struct LogRecord {
    LogLevel level = LogLevel::Info;
    QString message;
    QDateTime created;
    QString exceptionText;  // call stack / type and message of an exception; empty when none
};

// "%(asctime)s - %(levelname)s - %(message)s" with dates as "%Y-%m-%d %H:%M:%S".
QString formatRecord(const LogRecord& record);

class LogHandler {
public:
    virtual ~LogHandler() = default;
    void setLevel(LogLevel level) { m_threshold = level; }
    LogLevel level() const { return m_threshold; }
    void handle(const LogRecord& record);  // threshold test, then write under the handler's lock
    virtual void close() {}

protected:
    virtual void writeRecord(const LogRecord& record) = 0;

private:
    LogLevel m_threshold = LogLevel::Debug;
    QMutex m_lock;
};

class NullHandler final : public LogHandler {
protected:
    void writeRecord(const LogRecord&) override {}
};

class LoggerHandle {
public:
    explicit LoggerHandle(QString name, LoggerHandle* parent = nullptr)
        : m_name(std::move(name)), m_parent(parent) {}

    const QString& name() const { return m_name; }
    void setLevel(LogLevel level) { m_threshold = level; }
    std::optional<LogLevel> ownLevel() const { return m_threshold; }
    LogLevel effectiveLevel() const;
    bool isEnabledFor(LogLevel level) const { return int(level) >= int(effectiveLevel()); }

    void addHandler(std::shared_ptr<LogHandler> handler);
    void removeHandler(const std::shared_ptr<LogHandler>& handler);
    QList<std::shared_ptr<LogHandler>> handlers() const;

    // Texts are taken literally: a "%" in a message stays as it is.
    void log(LogLevel level, const QString& text);
    void debug(const QString& text) { log(LogLevel::Debug, text); }
    void info(const QString& text) { log(LogLevel::Info, text); }
    void warning(const QString& text) { log(LogLevel::Warning, text); }
    void error(const QString& text) { log(LogLevel::Error, text); }
    // "%s" in the template is filled with the value only when the record is written.
    void error(const QString& templ, const QString& value);
    void exception(const QString& text, const QString& exceptionText);

private:
    void dispatch(const LogRecord& record);

    QString m_name;
    LoggerHandle* m_parent;
    std::optional<LogLevel> m_threshold;
    QList<std::shared_ptr<LogHandler>> m_handlers;
    mutable QMutex m_lock;
};

LoggerHandle& rootLogger();                      // threshold WARNING until set otherwise
LoggerHandle& getLogger(const QString& name);    // created on first use, child of the root

// The set-up object.
class Logger {
public:
    explicit Logger(bool enable_logging = false);

    bool enable_logging;
    int session_count;
    LoggerHandle* logger = nullptr;

    int get_last_session_count() const;
    LoggerHandle* setup_logger();
    // The uncaught-exception hook: one ERROR record "Uncaught exception" with the error's
    // description; nothing when no logger is set yet.
    void handle_exception(const QString& type, const QString& value, const QString& trace = {});
};

// The text stream that replaces standard output: each piece of text becomes one record.
class PrintToLogger {
public:
    PrintToLogger(LoggerHandle* logger, LogLevel level) : logger(logger), level(level) {}
    void write(const QString& message);
    void flush() {}

    LoggerHandle* logger;
    LogLevel level;
};

// Process-wide objects, made once by installLogging() (or on first use, disabled).
Logger& logger_obj();
LoggerHandle& logger();
PrintToLogger& print_to_logger();

// Start-up's logging steps: disabled set-up object, its logger, the exception hook, and standard
// output (std::cout) redirected into print_to_logger. Idempotent.
void installLogging();

// Passes a caught-at-the-boundary exception to the hook.
void reportUncaughtException(std::exception_ptr error);

// Closes every root handler and detaches it, then deletes a log file larger than 1,000,000 bytes.
void shutdownLogging();

// Tests: observe every record offered to any logger, whether or not it passes a threshold.
using LogTap = std::function<void(const LogRecord&)>;
void setLogTap(LogTap tap);

// Tests: root back to WARNING without handlers, named loggers without handlers or levels.
void resetLoggingForTests();

}  // namespace tess
