#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CCDDocumentGenerator;

// The two outputs of Lumorapeek and the command line that asks for them:
//   lumorapeek --thumbnail SIZE INPUT OUTPUT.png
//   lumorapeek --preview INPUT OUTPUT.pdf
// INPUT is a document package given as a path or a file URI. The package is read once per
// request. An output is renamed into place only once it is complete, so a failed request
// leaves an earlier file at the output path as it was.
namespace CCDPreviewRequest {

enum ExitStatus {
    kExitOk = 0,
    kExitUsage = 1,
    kExitUnreadable = 2,     // missing, unreadable or damaged package
    kExitNoDesignElement = 3,
    kExitWriteFailed = 4,
};

// The side of every preview page and of the drawing a thumbnail scales, in points.
inline constexpr int kPageSide = 400;
// Thumbnail sizes accepted, in pixels.
inline constexpr int kMinimumThumbnailSize = 1;
inline constexpr int kMaximumThumbnailSize = 4096;
// The most pixels a side of a preview's picture keeps: those of the largest thumbnail's page,
// over 700 dpi on a 400-point page, more than a preview shows on any screen. A camera's JPEG
// picture is decoded at a half, a quarter or an eighth where that keeps this many, so a
// document around a 100-megapixel photograph is previewed within the run's memory and its
// preview does not carry the photograph whole.
inline constexpr int kPreviewPictureSide = kMaximumThumbnailSize;

// The local path an INPUT argument names: a path as it stands, or the path of a "file:" URI
// (percent-encoded, on this computer). Empty with a message for other URIs.
QString packagePathFromArgument(const QString &argument, QString *error);

// A PDF with one 400 × 400-point page per design element, element 0 first.
bool writePreview(const CCDDocumentGenerator &generator, const QString &title, const QString &outputPath,
                  QString *error);

// Runs one command line (arguments without the program name); messages go to standard error.
// Answers the exit status. `beforeModel`, when given, is called once the package's property list
// is read, right before the model is made from it: the first text made needs the fonts.
// `readAside`, when given, is handed the reading of a thumbnail's package pictures, to run on a
// thread the caller has (the drawing waits for each picture still being read); without it they
// are read at once.
int run(const QStringList &arguments, const std::function<void()> &beforeModel = {},
        const std::function<void(std::function<void()>)> &readAside = {});

} // namespace CCDPreviewRequest
