/*
 * Builds archives with libzip in a memory buffer and derives test packages from them. makeDocx
 * wraps a document part, such as one from wordDocument, in the parts a Word package needs and
 * passes them to makeZip. withDeclaredSize works on the finished bytes instead, overwriting size
 * fields in the headers. Failures end the test through qFatal, so callers get no error value to
 * check.
 */
#include "support/core/zip_builder.h"

#include <zip.h>

#include <QtGlobal>
#include <cstdlib>
#include <cstring>

namespace tess::test {

QByteArray makeZip(const ZipEntries& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) qFatal("zip buffer");
    // zip_close releases the archive's reference to the buffer. This extra one keeps it alive for
    // reading back, and is given up by zip_source_free at the end.
    zip_source_keep(target);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!zip) qFatal("zip open");
    for (const auto& [name, data] : entries) {
        // The archive reads its sources only when it is closed, and then frees this copy. An empty
        // member gets none: libzip keeps no buffer of length 0, so it would never free one.
        void* copy = nullptr;
        if (!data.isEmpty()) {
            copy = std::malloc(size_t(data.size()));
            std::memcpy(copy, data.constData(), size_t(data.size()));
        }
        zip_source_t* src = zip_source_buffer(zip, copy, zip_uint64_t(data.size()), 1);
        if (!src) qFatal("zip source");
        // Without the overwrite flag libzip refuses a name that is already in the archive, so
        // duplicate entries end in the qFatal below.
        const zip_int64_t index = zip_file_add(zip, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) qFatal("zip add");
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    // The entries are compressed and written into the buffer here, so it can be read only after
    // this call.
    if (zip_close(zip) != 0) qFatal("zip close");
    QByteArray out;
    if (zip_source_open(target) != 0) qFatal("zip reopen");
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_source_read(target, buf, sizeof buf)) > 0) out.append(buf, qsizetype(n));
    zip_source_close(target);
    zip_source_free(target);
    return out;
}

namespace {

// Lowest byte first, as ZIP stores numbers: 300 (0x12C) is written as 2C 01 00 00.
void putLe32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}
// The casts to quint8 matter where char is signed: a byte of 0x80 or more would otherwise extend
// its sign into the high bits.
quint16 le16(const QByteArray& bytes, qsizetype at) {
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

}  // namespace

// Searches for each header signature and compares the member name that follows it, which also
// passes over signature bytes occurring by chance in compressed data. Only the size fields change;
// the data and its checksum stay as they were.
QByteArray withDeclaredSize(QByteArray archive, const QString& name, quint32 size) {
    const QByteArray wanted = name.toUtf8();
    int patched = 0;
    // Local header: size at 22, name length at 26, name at 30. Central entry: 24, 28, 46.
    const struct { const char* signature; int sizeAt, nameLengthAt, nameAt; } kinds[] = {
        {"PK\x03\x04", 22, 26, 30}, {"PK\x01\x02", 24, 28, 46}};
    for (const auto& k : kinds) {
        for (qsizetype at = archive.indexOf(k.signature); at >= 0; at = archive.indexOf(k.signature, at + 4)) {
            // A signature this near the end has no room for the fixed header fields read below.
            if (at + k.nameAt > archive.size()) break;
            const quint16 length = le16(archive, at + k.nameLengthAt);
            if (archive.mid(at + k.nameAt, length) != wanted) continue;
            putLe32(archive, at + k.sizeAt, size);
            ++patched;
        }
    }
    // One local header and one central entry make two. Any other count means the member is absent
    // or matched more than once.
    if (patched != 2) qFatal("withDeclaredSize: member %s found %d times", wanted.constData(), patched);
    return archive;
}

// bodyXml is inserted without escaping, so it must be well-formed markup that uses no prefixes
// beyond those declared here or by itself.
QByteArray wordDocument(const QByteArray& bodyXml) {
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>") +
           bodyXml + QByteArrayLiteral("</w:body></w:document>");
}

// The content types name the main part's type, and the package relationship leads a reader to
// word/document.xml; the three paths must agree.
QByteArray makeDocx(const QByteArray& documentXml) {
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    return makeZip({{QStringLiteral("[Content_Types].xml"), types},
                    {QStringLiteral("_rels/.rels"), rels},
                    {QStringLiteral("word/document.xml"), documentXml}});
}

}  // namespace tess::test
