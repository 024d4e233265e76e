#pragma once
// User files are replaced whole or not at all: a failed write leaves the old file as it was.

#include "platform/result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

namespace tess {

Status writeFileAtomically(const QString& path, const QByteArray& bytes,
                           std::optional<QFileDevice::Permissions> permissions = std::nullopt);

}  // namespace tess
