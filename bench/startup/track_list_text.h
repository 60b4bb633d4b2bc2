#pragma once
// The text the typing benchmarks type in, and their bare reference too: a track list of 5,000
// lines, each long enough to wrap in a box a third of a disc label wide.

#include <QString>
#include <QStringList>

namespace lumora::bench {

inline QString fiveThousandLines()
{
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("%1\tTitle of track number %1 from the long player\tArtist %2").arg(i + 1).arg(i % 7);
    return lines.join(QLatin1Char('\n'));
}

} // namespace lumora::bench
