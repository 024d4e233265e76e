/*
 * Opens a ZIP archive from a path or from memory through libzip, inflates single parts on request
 * and finds the main document part of a Word package. Both open functions hand the libzip handle
 * to an Impl, which the reading methods then use. mainDocumentPartName() builds on the rest: it
 * reads the relationships and the content types with readPart(), resolves the target with
 * resolvePartName() and confirms the result with hasPart(). Failures come back as an Error whose
 * code is a PackageError.
 */
#include "platform/docx_package.h"

#include "platform/xml_guard.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <zip.h>

namespace tess::docx {

namespace {

Error packageError(PackageError kind, const QString& message) { return Error{message, int(kind)}; }

// The text belongs to the temporary zip_error_t, so it is copied into a QString before
// zip_error_fini() releases it.
QString zipMessage(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// Strips leading slashes only: "//word/document.xml" becomes "word/document.xml", while case and
// ".." segments are left alone.
QString normalisedName(const QString& name) {
    QString n = name;
    while (n.startsWith(u'/')) n.remove(0, 1);
    return n;
}

const QString kWordMainTypes[] = {
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"),
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"),
    QStringLiteral("application/vnd.ms-word.document.macroEnabled.main+xml"),
    QStringLiteral("application/vnd.ms-word.template.macroEnabledTemplate.main+xml"),
};

}  // namespace

struct Package::Impl {
    zip_t* zip = nullptr;
    std::unique_ptr<QByteArray> buffer;  // backs an archive opened from bytes

    ~Impl() {
        // A destructor body runs before the members are destroyed, so the archive is let go while
        // buffer still holds the bytes it reads from. Discarding writes nothing back.
        if (zip) zip_discard(zip);
    }

    Result<zip_uint64_t> locate(const QString& name) const {
        const QByteArray utf8 = normalisedName(name).toUtf8();
        const zip_int64_t index = zip_name_locate(zip, utf8.constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return packageError(PackageError::PartMissing,
                                QStringLiteral("There is no item named '%1' in the archive").arg(normalisedName(name)));
        return zip_uint64_t(index);
    }
};

Package::Package(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
// Defaulted here because unique_ptr needs the complete Impl to destroy it. A moved-from Package
// has a null d that the other methods would dereference, so it may only be assigned to or
// destroyed.
Package::Package(Package&& other) noexcept = default;
Package& Package::operator=(Package&& other) noexcept = default;
Package::~Package() = default;

Result<Package> Package::openFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return packageError(PackageError::FileMissing, QStringLiteral("No such file or directory: '%1'").arg(path));
    if (info.isDir())
        return packageError(PackageError::FileUnreadable, QStringLiteral("Is a directory: '%1'").arg(path));
    // A FIFO or device would block or never end.
    if (!info.isFile())
        return packageError(PackageError::FileUnreadable, QStringLiteral("Not a regular file: '%1'").arg(path));
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip) {
        // Sorts libzip's codes into kinds a caller can act on: not a ZIP, unreadable, gone, and
        // the rest as a broken package.
        switch (code) {
        case ZIP_ER_NOZIP:
            return packageError(PackageError::NotAPackage, zipMessage(code));
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_TELL:
            return packageError(PackageError::FileUnreadable, QStringLiteral("%1: '%2'").arg(zipMessage(code), path));
        // The file can still vanish between the exists() test above and zip_open().
        case ZIP_ER_NOENT:
            return packageError(PackageError::FileMissing, QStringLiteral("No such file or directory: '%1'").arg(path));
        default:
            return packageError(PackageError::BrokenPackage, zipMessage(code));
        }
    }
    auto impl = std::make_unique<Impl>();
    impl->zip = zip;
    return Package(std::move(impl));
}

Result<Package> Package::openBytes(const QByteArray& bytes) {
    if (bytes.isEmpty()) return packageError(PackageError::NotAPackage, zipMessage(ZIP_ER_NOZIP));
    auto impl = std::make_unique<Impl>();
    // Impl keeps its own QByteArray because libzip does not copy the data; the 0 passed below
    // tells it not to free the memory either.
    impl->buffer = std::make_unique<QByteArray>(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(impl->buffer->constData(), zip_uint64_t(impl->buffer->size()), 0, &error);
    if (!source) {
        const QString message = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return packageError(PackageError::BrokenPackage, message);
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip) {
        // Code and message are taken before zip_error_fini(). A failed open leaves the source with
        // the caller, hence the zip_source_free(); after a successful open the archive owns it.
        const int code = zip_error_code_zip(&error);
        const QString message = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        zip_source_free(source);
        return packageError(code == ZIP_ER_NOZIP ? PackageError::NotAPackage : PackageError::BrokenPackage, message);
    }
    zip_error_fini(&error);
    impl->zip = zip;
    return Package(std::move(impl));
}

QStringList Package::partNames() const {
    QStringList names;
    const zip_int64_t n = zip_get_num_entries(d->zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(d->zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name) continue;
        const QString s = QString::fromUtf8(name);
        // Folder entries are recognised by their trailing slash.
        if (!s.endsWith(u'/')) names.append(s);
    }
    return names;
}

// Looks at the archive's directory only, so true does not promise that readPart() can inflate the
// part.
bool Package::hasPart(const QString& name) const { return d->locate(name).ok(); }

Result<QByteArray> Package::readPart(const QString& name, qint64 maxBytes) const {
    auto index = d->locate(name);
    if (!index) return index.error();
    const QString shown = normalisedName(name);
    const auto tooLarge = [&] {
        return packageError(PackageError::PartTooLarge,
                            QStringLiteral("The part '%1' is larger than %2 bytes").arg(shown).arg(maxBytes));
    };
    zip_stat_t st;
    zip_stat_init(&st);
    // A cheap early refusal before anything is inflated. If the size is unknown or the stat call
    // fails, the loop below enforces the limit alone. A part of exactly maxBytes is accepted.
    if (zip_stat_index(d->zip, *index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(maxBytes))
        return tooLarge();

    zip_file_t* file = zip_fopen_index(d->zip, *index, 0);
    if (!file) {
        const QString message = QString::fromUtf8(zip_strerror(d->zip));
        return packageError(PackageError::BrokenPackage, QStringLiteral("%1: '%2'").arg(message, shown));
    }
    // The declared size can lie; count what actually comes out of the decompressor.
    QByteArray data;
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) {
            // The message is copied first, since zip_fclose() frees the file object that holds the
            // error.
            const QString message = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            return packageError(PackageError::BrokenPackage, QStringLiteral("%1: '%2'").arg(message, shown));
        }
        if (got == 0) break;
        // Tested before appending, so data never grows past maxBytes. With a limit of 100000, a
        // first read of 65536 bytes is kept, and a second of 40000 would make 105536 and is
        // refused.
        if (data.size() + got > maxBytes) {
            zip_fclose(file);
            return tooLarge();
        }
        data.append(chunk, qsizetype(got));
    }
    zip_fclose(file);
    return data;
}

// Walks the segments with a stack: folder "word" and target "../docProps/./core.xml" push "word",
// pop it, skip "." and give "docProps/core.xml". Empty segments are dropped, so the result has no
// leading slash. A target that names the root itself, such as "." with an empty folder, also gives
// "".
QString resolvePartName(const QString& sourceFolder, const QString& target) {
    QString path = target;
    if (!path.startsWith(u'/') && !sourceFolder.isEmpty()) path = sourceFolder + u'/' + path;
    QStringList parts;
    for (const QString& seg : path.split(u'/', Qt::SkipEmptyParts)) {
        if (seg == u".") continue;
        if (seg == u"..") {
            if (parts.isEmpty()) return {};
            parts.removeLast();
            continue;
        }
        parts.append(seg);
    }
    return parts.join(u'/');
}

Result<QString> Package::mainDocumentPartName() const {
    const auto notWord = [](const QString& why) {
        return packageError(PackageError::BrokenPackage, QStringLiteral("The package is not a Word document: %1").arg(why));
    };
    auto rels = readPart(QStringLiteral("_rels/.rels"));
    if (!rels) return rels.error();

    if (const auto guard = xml::checkAttributeCounts(*rels))
        return packageError(PackageError::BrokenPackage, QStringLiteral("_rels/.rels: %1").arg(guard->description));
    QString mainPart;
    {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship") continue;
            const auto a = xml.attributes();
            // An external target lies outside the package and cannot name a part.
            if (a.value(QStringLiteral("TargetMode")) == u"External") continue;
            // Only the end of the type is compared, so the namespace in front of it may differ.
            if (!a.value(QStringLiteral("Type")).endsWith(u"/officeDocument")) continue;
            mainPart = resolvePartName(QString(), a.value(QStringLiteral("Target")).toString());
            // The first match wins, and the rest of the part is not parsed.
            break;
        }
        if (xml.hasError())
            return packageError(PackageError::BrokenPackage,
                                QStringLiteral("_rels/.rels: %1").arg(xml.errorString()));
    }
    // Also reached when the target climbs out of the package, because resolvePartName() then
    // returns "".
    if (mainPart.isEmpty()) return notWord(QStringLiteral("no main document relationship"));

    auto types = readPart(QStringLiteral("[Content_Types].xml"));
    if (!types) return types.error();
    QString overrideType;
    QString defaultType;
    const QString extension = mainPart.section(u'.', -1);
    if (const auto guard = xml::checkAttributeCounts(*types))
        return packageError(PackageError::BrokenPackage, QStringLiteral("[Content_Types].xml: %1").arg(guard->description));
    {
        QXmlStreamReader xml(*types);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const auto a = xml.attributes();
            // PartName is written with a leading slash and mainPart has none, so it is normalised
            // before comparing. If several entries match, the last one counts.
            if (xml.name() == u"Override" &&
                normalisedName(a.value(QStringLiteral("PartName")).toString()).compare(mainPart, Qt::CaseInsensitive) == 0)
                overrideType = a.value(QStringLiteral("ContentType")).toString();
            else if (xml.name() == u"Default" &&
                     a.value(QStringLiteral("Extension")).compare(extension, Qt::CaseInsensitive) == 0)
                defaultType = a.value(QStringLiteral("ContentType")).toString();
        }
        if (xml.hasError())
            return packageError(PackageError::BrokenPackage,
                                QStringLiteral("[Content_Types].xml: %1").arg(xml.errorString()));
    }
    // An Override for the part beats the Default for its extension; "xml" commonly defaults to
    // plain "application/xml", which would not pass below.
    const QString type = overrideType.isEmpty() ? defaultType : overrideType;
    for (const QString& t : kWordMainTypes)
        if (type == t) {
            // A content type can be declared for a part the archive lacks. That is reported as a
            // broken package, not as PartMissing.
            if (!hasPart(mainPart))
                return packageError(PackageError::BrokenPackage,
                                    QStringLiteral("There is no item named '%1' in the archive").arg(mainPart));
            return mainPart;
        }
    return notWord(QStringLiteral("content type is '%1'").arg(type));
}

}  // namespace tess::docx
