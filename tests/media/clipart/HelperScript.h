#pragma once

// Stand-ins for the keyword search helper: shell scripts a test names in LUMORA_SWISH_HELPER.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace clipart_fixture {

// An executable shell script named `name` in `dir`; empty when it cannot be written.
inline QString writeScript(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    const QString path = dir.filePath(name);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size())
        return {};
    script.close();
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ? path : QString();
}

} // namespace clipart_fixture
