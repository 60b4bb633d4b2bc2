#pragma once

#include "text/CCTextTagAttribute.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QMimeData;
class QTextDocument;

// The private drag types of the import, in one place. Their data are checked when read: a
// payload that does not parse, or that names no known field, is refused whole; nothing from a
// drag is ever turned into objects without that check.
namespace CCImportMimeTypes {

// Field tokens: the numbers of text-tag fields (1 to 129) and of the four separators (-1 blank,
// -2 tab, -3 no-break space, -4 line break), as ASCII decimal numbers separated by commas.
inline const QString kTagList = QStringLiteral("application/x-lumora-text-tag-list");
// The string the field lists put beside the tokens, as other programs see it.
inline const QString kTagListName = QStringLiteral("Text Tag Attributes List PasteBoard Type");

// The canvas's own types (see the document window): a text box made for the drag, the
// formatted list in the text engine's coding, and the marker that the box is new.
inline const QString kComponents = QStringLiteral("application/x-lumora-components");
inline const QString kAttributedText = QStringLiteral("application/x-lumora-text");
inline const QString kNewTextBox = QStringLiteral("application/x-lumora-new-text-box");

// Tracks dragged from the audio CD dialog and videos from the video files dialog: the dragged
// records as a JSON array of objects ("Songs List PasteBoard Type", "Videos List PasteBoard
// Type" in the design's words).
inline const QString kSongsList = QStringLiteral("application/x-lumora-songs-list");
inline const QString kVideosList = QStringLiteral("application/x-lumora-videos-list");

constexpr int kMaxTokens = 4096;

QByteArray encodeTagList(const QList<int> &tokens);
// Nothing for data that is not a list of known tokens (at most kMaxTokens of them).
std::optional<QList<int>> decodeTagList(const QByteArray &data);
// Whether `token` is a field of the tag table or one of the four separators.
bool isKnownToken(int token);

} // namespace CCImportMimeTypes
