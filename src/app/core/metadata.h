#pragma once
// The application's identity, shown by the title bar and the About dialog.

#include <QString>

namespace tess {

inline const QString APP_NAME = QStringLiteral("Tessaroven");
inline const QString APP_VERSION = QStringLiteral("1.0.3");
inline const QString APP_RELEASE_DATE = QStringLiteral("2025-04-08");
inline const QString APP_WEBSITE = QStringLiteral("https://tessaroven.example.org");
inline const QString APP_CONTACT = QStringLiteral("support@tessaroven.example.org");
inline const QString APP_LOCATION = QStringLiteral("Lisbon, Portugal");
inline const QString APP_DEVELOPER = QStringLiteral("Developed by the Tessaroven team");
inline const QString APP_PROFILE = QStringLiteral("https://tessaroven.example.org/team");

// The explicit application user model ID that Windows groups the taskbar entry by.
inline const wchar_t* const APP_USER_MODEL_ID = L"Tessaroven.Workbench.1";

// Link addresses the title bar and the home page open in the desktop's default handlers.
inline const QString WEBSITE_URL = QStringLiteral("https://tessaroven.example.org");
inline const QString DOCUMENTATION_URL = QStringLiteral("https://tessaroven.example.org/docs");
inline const QString SUPPORT_MAIL_URL = QStringLiteral("mailto:support@tessaroven.example.org");
inline const QString DONATION_URL = QStringLiteral("https://tessaroven.example.org/donate");
inline const QString LINKEDIN_URL = QStringLiteral("https://tessaroven.example.org/community");
inline const QString INSTAGRAM_URL = QStringLiteral("https://tessaroven.example.org/gallery");
inline const QString YOUTUBE_URL = QStringLiteral("https://tessaroven.example.org/videos");
inline const QString DOWNLOAD_URL = QStringLiteral("https://tessaroven.example.org/download");

}  // namespace tess
