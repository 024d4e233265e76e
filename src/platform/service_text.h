#pragma once
// Text that came back from an outside service, made fit for a message box or a log line. A
// service may echo what it was sent, the API key included, and may put anything into its reply;
// only short texts taken from known fields are shown, and never with the key in them.
//
//   shortServiceText(reply["msg"], key)   "Invalid API key: ***"

#include <QString>

namespace tess {

// text with every occurrence of key replaced by "***" (nothing when the key is empty). The key as
// a JSON string writes it (quotes, backslashes and control characters escaped) is replaced too:
// log lines often show a reply written out again as JSON. So is the key with blanks and tabs cut
// from both ends, when anything is left: keys are stored as typed, a server drops the blanks
// around a header value, and a service echoes the key it received.
QString withoutKey(QString text, const QString& key);

// A key that travels in a header is never sent when it holds a control character: a line break
// would end the header and start another. The failure's text is KEY_HOLDS_CONTROL_CHARACTERS.
bool holdsControlCharacter(const QString& key);
inline const QString KEY_HOLDS_CONTROL_CHARACTERS = QStringLiteral("The key holds control characters");

// withoutKey, then control characters and line breaks as single blanks, blanks at both ends
// dropped, and the result cut to at most maxChars characters (code points), "…" marking a cut.
QString shortServiceText(const QString& text, const QString& key, int maxChars = 120);

}  // namespace tess
