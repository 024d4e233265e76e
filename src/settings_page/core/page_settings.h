#pragma once
// The settings page's values and their file, without widgets: reading the record with the
// fallback for every missing or unusable member, the window-size rule, the record the page
// writes, and keeping a file that cannot be read instead of overwriting it.

#include "app/core/settings_record.h"
#include "platform/result.h"

#include <QSize>
#include <QString>
#include <optional>

namespace tess {

struct WindowSize {
    int width = 1080;
    int height = 680;
    bool operator==(const WindowSize&) const = default;
};

namespace page_settings {

inline const QString EMPTY_SIZE = QStringLiteral("Width and Height cannot be empty.");
inline const QString SMALL_SIZE = QStringLiteral("Width and Height must be at least 800x600.");
constexpr int MIN_WIDTH = 800;
constexpr int MIN_HEIGHT = 600;

// A whole number: optional sign, decimal digits of any script (as typed), nothing else. The
// error text names the text and says what is wrong with it.
Result<int> parseWholeNumber(const QString& text);

// The rule for a typed size, applied to the stored one as well: both trimmed texts present,
// both whole numbers (width first), at least 800 x 600. The screen bounds it: fitToScreen.
Result<WindowSize> validateWindowSize(const QString& width, const QString& height);

// The size made to fit the screen's available area: no wider or higher than it, and never below
// 800 x 600 (a smaller screen gets 800 x 600). An empty `available` (unknown) bounds nothing.
WindowSize fitToScreen(WindowSize size, QSize available);

// "The window size 3000 x 2000 does not fit the screen; it is reduced to 1920 x 1040."
QString sizeFittedText(WindowSize asked, WindowSize fitted);

struct PageValues {
    bool showLicense = true;
    QString uiLanguage = QStringLiteral("English");
    QString theme = QStringLiteral("dark");  // "dark" or "light"
    WindowSize size;
    QString googleCloudKey;
    QString saplingKey;
};

// The values of a record; a member that is missing or of the wrong kind takes the fallback, a
// stored size that fails validateWindowSize takes 1080 x 680, a theme other than the two the
// window styles takes "dark".
PageValues valuesFrom(const settings::Json& record);

// The record as the page writes it: the six members in their order.
settings::Json recordFrom(const PageValues& values);

// A copy of the record fit for the log: every non-empty key member is replaced by "***".
settings::Json redactedForLog(const settings::Json& record);

struct LoadResult {
    enum class Kind { Read, Missing, Broken };
    Kind kind = Kind::Missing;
    settings::Json record;  // the file's record; the fallback record unless Read
    QString error;          // why it was not Read
    QString backupPath;     // Broken: where the unreadable file was moved; empty if it stayed
    QString backupError;    // Broken: why it could not be moved
};

// Reads the file. An unreadable one (not JSON, not an object) is renamed to a free
// "<name>.bak", "<name>.bak2", ... so that a later save cannot destroy the keys it may hold.
// Nothing is written.
LoadResult loadPageSettings(const QString& path);

// Moves an unreadable file aside; the new path.
Result<QString> backUpFile(const QString& path);

// The file's show_license as it stands now (the licence notice writes it too); nullopt when the
// file or the member cannot be read.
std::optional<bool> storedShowLicense(const QString& path);

}  // namespace page_settings
}  // namespace tess
