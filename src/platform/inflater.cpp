#include "platform/inflater.h"

#include <array>
#include <utility>
#include <zlib.h>

namespace tess::http {

struct Inflater::Stream {
    z_stream z{};
    bool ready = false;
    ~Stream() {
        if (ready) inflateEnd(&z);
    }
};

namespace {

QByteArray token(const QByteArray& encoding) { return encoding.trimmed().toLower(); }

// A zlib stream opens with a method byte (deflate, a window of up to 32 KiB) and a flag byte that
// together are a multiple of 31; raw deflate data rarely does.
bool zlibWrapped(QByteArrayView head) {
    const auto cmf = quint8(head[0]);
    const auto flg = quint8(head[1]);
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

}  // namespace

Inflater::Inflater(const QByteArray& encoding) : m_stream(std::make_unique<Stream>()) {
    const QByteArray name = token(encoding);
    m_gzip = name == "gzip" || name == "x-gzip";
}

Inflater::~Inflater() = default;

bool Inflater::reads(const QByteArray& encoding) {
    const QByteArray name = token(encoding);
    return name == "gzip" || name == "x-gzip" || name == "deflate";
}

bool Inflater::start(QByteArrayView head) {
    // A gzip body may come zlib-wrapped too (32: either header, told apart by zlib itself).
    const int windowBits = m_gzip ? MAX_WBITS + 32 : zlibWrapped(head) ? MAX_WBITS : -MAX_WBITS;
    if (inflateInit2(&m_stream->z, windowBits) != Z_OK) return false;
    m_stream->ready = true;
    return true;
}

Inflater::State Inflater::feed(QByteArrayView data, QByteArray& out, qint64 limit) {
    if (m_state == State::Damaged || m_state == State::Full || data.isEmpty()) return m_state;
    if (!m_stream->ready) {
        // Two bytes tell how a deflate body is wrapped; they may come in pieces.
        m_head += data.toByteArray();
        if (!m_gzip && m_head.size() < 2) return m_state;
        if (!start(m_head)) return m_state = State::Damaged;
        const QByteArray head = std::exchange(m_head, QByteArray());
        return m_state = inflateSome(head, out, limit);
    }
    if (m_state == State::Ended) {
        // Only gzip strings members together; anything after a deflate stream is no part of it.
        if (!m_gzip || inflateReset(&m_stream->z) != Z_OK) return m_state = State::Damaged;
    }
    return m_state = inflateSome(data, out, limit);
}

Inflater::State Inflater::inflateSome(QByteArrayView data, QByteArray& out, qint64 limit) {
    z_stream& z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    std::array<char, 16384> buffer;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = uInt(buffer.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        const qint64 produced = qint64(buffer.size()) - z.avail_out;
        if (out.size() + produced > limit) {
            out.append(buffer.data(), limit - out.size());
            return State::Full;
        }
        out.append(buffer.data(), produced);
        if (result == Z_STREAM_END) {
            if (z.avail_in == 0) return State::Ended;
            if (!m_gzip || inflateReset(&z) != Z_OK) return State::Damaged;
            continue;  // the next gzip member
        }
        if (result == Z_BUF_ERROR) return State::Going;  // all taken, nothing more to give yet
        if (result != Z_OK) return State::Damaged;
        if (z.avail_in == 0 && z.avail_out != 0) return State::Going;
    }
}

}  // namespace tess::http
