#pragma once
// Inflates a body sent with Content-Encoding gzip or deflate, a piece at a time as it arrives,
// never past a bound. The HTTP client asks for compressed replies itself and inflates them here,
// so that it knows how far a body grew before it broke off: a body that grows past the most that
// is read is too large, one that stops making sense before is damaged.
//
//   Inflater inflater("gzip");
//   inflater.feed(piece, body, limit);   // Going, Ended, Damaged or Full (body would pass limit)
//   ...
//   inflater.state() == Inflater::State::Ended   // the whole body came, checksum and all

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace tess::http {

class Inflater {
public:
    enum class State {
        Going,    // more input may follow
        Ended,    // the stream ended whole (a gzip member may still follow)
        Damaged,  // the input is no stream of the coding, or its checksum or length is wrong
        Full,     // the output reached limit with more to come; nothing more is taken
    };

    // encoding: the Content-Encoding token, which `reads` accepts.
    explicit Inflater(const QByteArray& encoding);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // The codings read here: "gzip", "x-gzip" and "deflate" (zlib-wrapped, or raw as some servers
    // send it), in any letter case.
    static bool reads(const QByteArray& encoding);

    // Inflates data onto the end of out, which never grows past limit bytes. Once Damaged or Full,
    // takes nothing more.
    State feed(QByteArrayView data, QByteArray& out, qint64 limit);
    State state() const { return m_state; }

private:
    bool start(QByteArrayView head);
    State inflateSome(QByteArrayView data, QByteArray& out, qint64 limit);

    struct Stream;
    std::unique_ptr<Stream> m_stream;
    bool m_gzip = false;
    QByteArray m_head;  // the first bytes of a deflate body, until they tell its wrapping
    State m_state = State::Going;
};

}  // namespace tess::http
