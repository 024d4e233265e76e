#pragma once
// The TBX namespace (TBX-Min, ISO 30042 edition 2), one constant for the termbase readers and the
// TBX writer.

#include <QString>

namespace tess {

inline const QString TBX_NAMESPACE = QStringLiteral("urn:iso:std:iso:30042:ed-2");

}  // namespace tess
