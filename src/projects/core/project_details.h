#pragma once
// A project's details, its settings.json. Layout, byte for byte (CR LF line ends, four blanks,
// everything outside printable ASCII as a lower-case \u escape, no line end after the brace):
//   {
//       "Project Name": "Alpha",
//       "Client Name": "M\u00fcller",
//       "Date": "2025-05-31",
//       "Deadline": "2025-06-30",
//       "Source Language": "en",
//       "Target Language": "de"
//   }

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

namespace tess::projects {

using Json = nlohmann::ordered_json;

inline const QString DETAILS_FILE = QStringLiteral("settings.json");
inline const QString DATE_FORMAT = QStringLiteral("yyyy-MM-dd");

struct ProjectDetails {
    QString project_name;
    QString client_name;
    QString date;
    QString deadline;
    QString source_language;
    QString target_language;

    bool operator==(const ProjectDetails&) const = default;
};

QByteArray detailsBytes(const ProjectDetails& details);

// What the temporary file of a details write adds to the file's name, followed by six letters
// or digits: "settings.json.tess-Ab12Cd". Only names of this shape are the program's own.
inline const QString DETAILS_TEMPORARY_MARK = QStringLiteral(".tess-");

// Replaces the file whole or leaves it as it was, and makes it durable before it is in place.
Status writeDetailsFile(const QString& path, const ProjectDetails& details);

// The parsed file, read through the guarded reader: an error when it cannot be read, exceeds its
// limits (size, depth, members), is not JSON or is not an object.
Result<Json> readDetailsJson(const QString& path);

// A member as display text: a string's own text, any other value in its JSON form; error when
// the key is missing ("'Deadline'", as the listing and the edit dialog report it).
Result<QString> member(const Json& object, const char* key);

// The four members the project list shows, or the first missing one as the error.
struct ListedDetails {
    QString project_name, client_name, date, deadline;
};
Result<ListedDetails> listedDetails(const Json& object);

// All six members (edit mode needs every one).
Result<ProjectDetails> fullDetails(const Json& object);

// The language codes for loading, "Source" and "Target" when a key is missing.
QString sourceLanguageOf(const Json& object);
QString targetLanguageOf(const Json& object);

QString toQString(const Json& value);

}  // namespace tess::projects
