#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <ostream>

namespace lumora::test {

// Folder inside the build tree where tests leave pictures (screenshots, renderings) for a
// person to look at. Created on first use.
QString artifactDir();

// Saves an image under artifactDir() and answers the full path.
QString saveArtifact(const QImage &image, const QString &fileName);

// Processes pending events, including zero-timers, until nothing is left (bounded).
void drainEvents(int rounds = 8);

} // namespace lumora::test

// Readable values in GoogleTest failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }
