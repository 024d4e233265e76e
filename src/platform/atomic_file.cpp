#include "platform/atomic_file.h"

#include <QSaveFile>

namespace tess {

Status writeFileAtomically(const QString& path, const QByteArray& bytes,
                           std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Error{file.errorString()};
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return Error{file.errorString()};
    }
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Error{why};
    }
    if (!file.commit()) return Error{file.errorString()};
    return {};
}

}  // namespace tess
