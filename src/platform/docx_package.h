#pragma once
// Read access to a DOCX file as an Open Packaging Conventions package: a ZIP archive of named
// parts. Parts are found by name inside the archive only; nothing read from the package ever
// becomes a file-system path. Every part read is capped in size so that a small archive cannot
// inflate into an unbounded amount of memory.
//
// An object is not safe to share between threads; open one per thread.

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace tess::docx {

// Error::code of every failure from this file.
enum class PackageError {
    FileMissing = 1,   // no file at the path
    FileUnreadable,    // a folder, or a file that cannot be opened or read
    NotAPackage,       // not a ZIP archive at all
    BrokenPackage,     // a ZIP archive that is damaged or is no Word document
    PartMissing,       // no part of the requested name
    PartTooLarge,      // a part that inflates beyond the cap
};

inline PackageError packageErrorOf(const Error& e) { return PackageError(e.code); }

constexpr qint64 kDefaultPartSizeLimit = 128LL * 1024 * 1024;

class Package {
public:
    static Result<Package> openFile(const QString& path);
    static Result<Package> openBytes(const QByteArray& bytes);

    Package(Package&& other) noexcept;
    Package& operator=(Package&& other) noexcept;
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    ~Package();

    // Part names as stored in the archive (no leading "/"), folders excluded, archive order.
    QStringList partNames() const;
    // Names compare without regard to ASCII case, as package part names do; a leading "/" is ignored.
    bool hasPart(const QString& name) const;
    Result<QByteArray> readPart(const QString& name, qint64 maxBytes = kDefaultPartSizeLimit) const;

    // The main document part of a Word document, found through the package relationships and
    // checked against its declared content type (a document or template, with or without macros).
    Result<QString> mainDocumentPartName() const;

private:
    struct Impl;
    explicit Package(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// Resolves a relationship target against the folder of the part that holds the relationship
// ("" for the package root); "/"-rooted targets are package-absolute. Returns "" when the target
// climbs out of the package.
QString resolvePartName(const QString& sourceFolder, const QString& target);

}  // namespace tess::docx
