/*
 * Carries a record from a logger through its level test to its own handlers and then its parent's,
 * each handler testing its own level and writing under its own lock. The process-wide set-up
 * objects are built on first use, and text sent to std::cout and uncaught exceptions end up in the
 * same path. A tap, when set, sees records ahead of the level test. Enabled runs are numbered by
 * reading the last start line back from the log file, so that must happen before the new start
 * line is written.
 */
#include "app/core/logger.h"
#include "app/core/log_wanted.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringDecoder>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <typeinfo>

namespace tess {

namespace {

#ifdef Q_OS_WIN
// The log file is opened without QIODevice::Text, so Qt translates no line ends and the platform's
// own is added by hand.
const char* const kLineEnd = "\r\n";
#else
const char* const kLineEnd = "\n";
#endif

LogTap& tap() {
    static LogTap t;
    return t;
}

// Tells whether tap() holds a function, so log() can ask on every call without taking the mutex.
std::atomic<bool> g_tapInstalled{false};

bool hasTap() { return g_tapInstalled.load(std::memory_order_relaxed); }

QMutex& tapLock() {
    static QMutex m;
    return m;
}

// Writes to stderr and not std::cout, because installLogging() turns std::cout into log records
// and a handler writing there would feed itself.
class StreamHandler : public LogHandler {
protected:
    void writeRecord(const LogRecord& record) override {
        const QByteArray line = formatRecord(record).toUtf8() + kLineEnd;
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
};

class FileHandler : public LogHandler {
public:
    explicit FileHandler(const QString& path) : m_file(path) {
        // Opened at once, appending, created when missing (provided its folder exists).
        m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    void close() override { m_file.close(); }

protected:
    void writeRecord(const LogRecord& record) override {
        if (!m_file.isOpen()) return;  // a record that cannot be written is lost
        m_file.write(formatRecord(record).toUtf8() + kLineEnd);
        // Flushed per record, so the last lines are on file even when the process ends through
        // std::_Exit, which runs no destructors.
        m_file.flush();
    }

private:
    QFile m_file;
};

}  // namespace

QString levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return QStringLiteral("DEBUG");
    case LogLevel::Info: return QStringLiteral("INFO");
    case LogLevel::Warning: return QStringLiteral("WARNING");
    case LogLevel::Error: return QStringLiteral("ERROR");
    }
    return QStringLiteral("INFO");
}

QString formatRecord(const LogRecord& record) {
    QString s = record.created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" - ") +
                levelName(record.level) + QStringLiteral(" - ") + record.message;
    // The exception text starts on a line of its own, so one record may span several lines of the
    // log.
    if (!record.exceptionText.isEmpty()) s += QLatin1Char('\n') + record.exceptionText;
    return s;
}

void LogHandler::handle(const LogRecord& record) {
    if (int(record.level) < int(m_threshold)) return;
    QMutexLocker lock(&m_lock);
    writeRecord(record);
}

// A named logger without a level follows the root at each call, so raising or lowering the root's
// level takes effect on it at once.
LogLevel LoggerHandle::effectiveLevel() const {
    if (m_threshold) return *m_threshold;
    if (m_parent) return m_parent->effectiveLevel();
    return LogLevel::Warning;
}

void LoggerHandle::addHandler(std::shared_ptr<LogHandler> handler) {
    QMutexLocker lock(&m_lock);
    // Handlers are compared by pointer: adding the same object twice has no effect, while two
    // objects of the same class both stay.
    if (!m_handlers.contains(handler)) m_handlers.append(std::move(handler));
}

void LoggerHandle::removeHandler(const std::shared_ptr<LogHandler>& handler) {
    QMutexLocker lock(&m_lock);
    m_handlers.removeAll(handler);
}

// Returns a copy taken under the lock, so dispatch() can run the handlers without holding it and a
// caller may detach handlers while looping.
QList<std::shared_ptr<LogHandler>> LoggerHandle::handlers() const {
    QMutexLocker lock(&m_lock);
    return m_handlers;
}

void LoggerHandle::dispatch(const LogRecord& record) {
    if (hasTap()) {
        // The lock is held while the tap runs and is not recursive, so a tap must neither log nor
        // call setLogTap().
        QMutexLocker lock(&tapLock());
        if (tap()) tap()(record);
    }
    if (!isEnabledFor(record.level)) return;
    for (const auto& h : handlers()) h->handle(record);
    // The parent's handlers get the record without a test of the parent's own level: a child set
    // to Debug reaches them even when the root stands at Warning.
    if (m_parent)
        for (const auto& h : m_parent->handlers()) h->handle(record);
}

void LoggerHandle::log(LogLevel level, const QString& text) {
    // Disabled logging must stay cheap: no clock read, no record, unless a test is listening.
    if (!isEnabledFor(level) && !hasTap()) return;
    dispatch(LogRecord{level, text, QDateTime::currentDateTime(), {}});
}

void LoggerHandle::error(const QString& templ, const QString& value) {
    QString message = templ;
    message.replace(QStringLiteral("%s"), value);
    log(LogLevel::Error, message);
}

void LoggerHandle::exception(const QString& text, const QString& exceptionText) {
    dispatch(LogRecord{LogLevel::Error, text, QDateTime::currentDateTime(), exceptionText});
}

LoggerHandle& rootLogger() {
    static LoggerHandle root(QStringLiteral("root"));
    return root;
}

// The table stores pointers, so a returned reference stays valid when later names make the table
// grow.
LoggerHandle& getLogger(const QString& name) {
    static QMutex lock;
    // Named loggers live for the whole process. The registry is held through a pointer that is
    // never freed, so they stay reachable to the end: a leak checker sees them as held, not lost.
    static auto* const loggers = new QHash<QString, LoggerHandle*>;
    QMutexLocker l(&lock);
    auto it = loggers->find(name);
    if (it != loggers->end()) return **it;
    auto* created = new LoggerHandle(name, &rootLogger());
    loggers->insert(name, created);
    return *created;
}

Logger::Logger(bool enable)
    : enable_logging(enable), session_count(enable ? get_last_session_count() : 0), logger(nullptr) {}

int Logger::get_last_session_count() const {
    if (!enable_logging) return 0;
    QFile file(LOG_FILE);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray bytes = file.readAll();
    file.close();
    // Undecodable bytes are skipped, not replaced.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // The whole file is decoded in one go when it is valid; only after an error is it walked byte
    // by byte.
    if (decoder.hasError()) {
        text.clear();
        qsizetype i = 0;
        const qsizetype n = bytes.size();
        while (i < n) {
            const auto b = uchar(bytes[i]);
            // The lead byte gives the sequence length: 0x41 gives 1, 0xC3 gives 2 (0xC3 >> 5 is
            // 6), 0xE2 gives 3, 0xF0 gives 4. A stray continuation byte such as 0x80 gives 0 and
            // is skipped.
            const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
            if (len == 0 || i + len > n) {
                ++i;
                continue;
            }
            QStringDecoder one(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString cp = one.decode(QByteArrayView(bytes).sliced(i, len));
            if (one.hasError()) {
                // Only the lead byte is dropped, so a good character right behind it survives: in
                // 0xC3 0x41 the pair fails, then 0x41 is read as "A".
                ++i;
                continue;
            }
            text += cp;
            i += len;
        }
    }
    static const QRegularExpression startLine(QStringLiteral("Session ([0-9]+) - Start"));
    // Lines end at CR LF, LF or CR.
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));
    // Searched from the end, so the newest run wins: "Session 7 - Start" below "Session 6 - Start"
    // returns 7. Without any such line the count is 0.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const auto m = startLine.match(*it);
        if (m.hasMatch()) return m.captured(1).toInt();
    }
    return 0;
}

LoggerHandle* Logger::setup_logger() {
    if (!enable_logging) {
        logger = &getLogger(QStringLiteral("Logger"));
        // The root has no handlers unless someone adds them, so with this one the records go
        // nowhere.
        logger->addHandler(std::make_shared<NullHandler>());
        return logger;
    }
    // The constructor has read the last run's number, so a file ending with session 7 makes this
    // one 8.
    session_count += 1;
    logger = &rootLogger();
    logger->setLevel(LogLevel::Debug);
    auto file = std::make_shared<FileHandler>(LOG_FILE);
    file->setLevel(LogLevel::Debug);
    auto console = std::make_shared<StreamHandler>();
    console->setLevel(LogLevel::Debug);
    // Handlers are attached only to a bare root; a second call would otherwise write each record
    // twice.
    if (logger->handlers().isEmpty()) {
        logger->addHandler(file);
        logger->addHandler(console);
    }
    logger->info(QStringLiteral("Session %1 - Start").arg(session_count));
    return logger;
}

void Logger::handle_exception(const QString& type, const QString& value, const QString& trace) {
    if (!logger) return;
    QString description;
    // The trace comes first and the "type: value" line last; without a trace only that line is
    // written.
    if (!trace.isEmpty()) description = trace + QLatin1Char('\n');
    description += type + QStringLiteral(": ") + value;
    logger->exception(QStringLiteral("Uncaught exception"), description);
}

void PrintToLogger::write(const QString& message) {
    // A line end sent on its own, as std::endl does, would make an empty record; line ends inside
    // a longer text are kept.
    if (message == QStringLiteral("\n")) return;
    logger->log(level, message);
}

namespace {

// The member order matters: handle comes from setup, and stream keeps the pointer held in handle.
struct LoggingObjects {
    Logger setup;
    LoggerHandle* handle;
    PrintToLogger stream;
    LoggingObjects() : setup(), handle(setup.setup_logger()), stream(handle, LogLevel::Info) {}
};

LoggingObjects& objects() {
    static LoggingObjects o;
    return o;
}

// Each write to std::cout becomes one call of print_to_logger.write, as a text stream would.
class CoutToLogger : public std::streambuf {
protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        print_to_logger().write(QString::fromUtf8(s, qsizetype(n)));
        return n;
    }
    int_type overflow(int_type ch) override {
        // An eof argument carries no character; the answer must differ from eof, which would mean
        // failure.
        if (ch == traits_type::eof()) return traits_type::not_eof(ch);
        const char c = char(ch);
        print_to_logger().write(QString::fromUtf8(&c, 1));
        return ch;
    }
};

}  // namespace

Logger& logger_obj() { return objects().setup; }
LoggerHandle& logger() { return *objects().handle; }
PrintToLogger& print_to_logger() { return objects().stream; }

void installLogging() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    objects();
    // Static because std::cout keeps a bare pointer to the buffer after this function returns.
    static CoutToLogger buffer;
    std::cout.rdbuf(&buffer);
    std::set_terminate([] {
        reportUncaughtException(std::current_exception());
        std::_Exit(1);
    });
}

void reportUncaughtException(std::exception_ptr error) {
    QString type = QStringLiteral("Exception");
    QString value;
    try {
        // The pointer is null when std::terminate was called with no exception in flight; the
        // value then becomes "unknown error".
        if (error) std::rethrow_exception(error);
        value = QStringLiteral("unknown error");
    } catch (const std::exception& e) {
        // typeid on the reference gives the type actually thrown, in the compiler's own spelling,
        // not std::exception.
        type = QString::fromLatin1(typeid(e).name());
        value = QString::fromUtf8(e.what());
    } catch (...) {
        value = QStringLiteral("unknown error");
    }
    logger_obj().handle_exception(type, value);
}

void shutdownLogging() {
    auto& root = rootLogger();
    const auto handlers = root.handlers();  // a copy: detaching changes the list
    for (const auto& h : handlers) {
        // Closed before the size check and removal below, since Windows does not delete a file
        // that is still open.
        h->close();
        root.removeHandler(h);
    }
    QFileInfo info(LOG_FILE);
    if (info.isFile() && info.size() > 1000000) QFile::remove(LOG_FILE);
}

void setLogTap(LogTap t) {
    QMutexLocker lock(&tapLock());
    // The flag is taken before the move, which leaves t without a reliable value. An empty
    // function removes the tap.
    g_tapInstalled = bool(t);
    tap() = std::move(t);
}

void resetLoggingForTests() {
    auto& root = rootLogger();
    for (const auto& h : root.handlers()) {
        h->close();
        root.removeHandler(h);
    }
    root.setLevel(LogLevel::Warning);
}

// The same test as in log(), so a message is built exactly when log() would make a record of it.
bool isLogging(const LoggerHandle& handle, LogLevel level) { return handle.isEnabledFor(level) || hasTap(); }

}  // namespace tess
