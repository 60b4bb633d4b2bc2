#include "WebSearchFuzzEntry.h"

#include "media/web/CCGoogleSearch.h"

#include <QByteArray>

int lumoraFuzzImageSearchReplies(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<CCGoogleSearch::Result> results;
    QString error;
    const bool ok = CCGoogleSearch::parseResults(bytes, &results, &error);
    if (ok != error.isEmpty() || results.size() > size_t(CCGoogleSearch::kMaxResults))
        __builtin_trap();
    for (const CCGoogleSearch::Result &r : results) {
        // An item never fetches anything but an https thumbnail.
        CCGoogleSearchItem item(r.thumbnail, r.url, r.site, r.content, r.title);
        if (item.startLoading(nullptr))
            __builtin_trap();
    }
    // The same bytes as a thumbnail: decoded within the thumbnail limits or refused.
    const QImage image = CCGoogleSearchItem::decodeThumbnail(bytes);
    if (!image.isNull() && (image.width() > CCGoogleSearch::kMaxThumbnailSide || image.height() > CCGoogleSearch::kMaxThumbnailSide))
        __builtin_trap();
    return 0;
}
