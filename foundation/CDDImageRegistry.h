#pragma once

#include "foundation/CDDImage.h"

#include <QString>

// Image names of pictures: a prefix and blank-separated fields.
inline constexpr const char *kImagePrefixFile = "PREFIX_FILE";
inline constexpr const char *kImagePrefixMask = "PREFIX_MASK";
inline constexpr const char *kImagePrefixFullSize = "FULLSIZE_";
inline constexpr const char *kImagePrefixURL = "PREFIX_URL";
inline constexpr const char *kImagePrefixURLNeedLoad = "PREFIX_URL_NEED_LOAD";
inline constexpr const char *kImagePrefixURLLoaded = "PREFIX_URL_LOADED";

// The process-wide table of named images. Two pictures of one file, one clip-art item or one
// downloaded address share one image through its name. The table does not keep images alive:
// a name is forgotten when the last holder of its image lets go. Safe to use from any thread.
class CDDImageRegistry
{
public:
    // The live image registered under `name`, or null.
    static CDDImageRef imageNamed(const QString &name);
    // Gives `image` the name. Fails when another live image holds the name; an image holds at
    // most one name (a new one replaces the old). An empty name removes the image's name.
    // With `keepAlive` the table itself holds the image until its name is removed.
    static bool setName(const CDDImageRef &image, const QString &name, bool keepAlive = false);
    static QString nameOf(const CDDImage *image);
    // Forgets the image's name.
    static void clearName(const CDDImageRef &image);
    // The image registered under `name`, else the picture of the file at `path`, read and
    // registered under `name` (null when the file holds none).
    static CDDImageRef imageOfFile(const QString &path, const QString &name, bool keepAlive = false);
};
