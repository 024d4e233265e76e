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
// log lines often show a reply written out again as JSON.
QString withoutKey(QString text, const QString& key);

// withoutKey, then control characters and line breaks as single blanks, blanks at both ends
// dropped, and the result cut to at most maxChars characters (code points), "…" marking a cut.
QString shortServiceText(const QString& text, const QString& key, int maxChars = 120);

}  // namespace tess
