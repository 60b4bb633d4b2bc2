#pragma once

#include "model/FTOpenFileDataOptions.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class CCMainWindowController;
class QObject;
class QTextDocument;
class QWidget;

// What the document window reaches in later parts of the program: the import's data-file open
// panel and record formatter, and the application's long-work runner. Each installs itself when
// the program starts (the import library is linked whole; the shell installs the runner); a
// window without them hides the commands that need them.
namespace CCImportLinks {

// The data-file open panel as a sheet on the controller's window, preset from `preset` (its
// file chosen in its folder): the file the user confirmed and how it is to be read, or nothing
// when cancelled.
using DataFileChooser = std::function<std::optional<FTOpenFileDataOptions>(CCMainWindowController *controller,
                                                                           const FTOpenFileDataOptions &preset)>;
void setDataFileChooser(DataFileChooser chooser);
const DataFileChooser &dataFileChooser();

// The import's formatting of records (see the import's record formatter): the records as
// attributed text, and whether a format yields any value for them. Safe on any thread.
struct RecordFormatter
{
    std::function<std::unique_ptr<QTextDocument>(const QVariantList &records, const QString &format,
                                                 const QString &delimiter)>
        formatList;
    std::function<bool(const QVariantList &records, const QString &format)> isFormatAvailable;
};
void setRecordFormatter(RecordFormatter formatter);
const RecordFormatter &recordFormatter();

} // namespace CCImportLinks

// The application's one runner of long work (a worker thread behind a window-modal progress
// sheet), as the window sees it.
namespace CCLongWork {

struct Runner
{
    std::function<bool()> isRunning;
    // Runs the invokable `method(QVariant)` of `target` on the runner's worker.
    std::function<void(QObject *target, const char *method, QWidget *window, const QVariant &data,
                       const QString &status)>
        launch;
    std::function<void(const QString &status)> setStatus;
    std::function<void(quint32 count)> setCount;
    std::function<void(quint32 delta)> increment;
    // Asks a running job of `target` to stop and returns once its work has ended.
    std::function<void(QObject *target)> finishJobOf;
};
void setRunner(Runner runner);
// Null while none is installed.
const Runner *runner();
// Called by an object that hands itself to the runner, first thing in its destructor: a job still
// working on it is asked to stop and waited for, so the job never runs on a destroyed object.
void finishJobOf(QObject *target);

} // namespace CCLongWork

// An import that hands records and pictures to the window's data holders. A source answers
// what it has; nothing means it does not answer that question.
class CCImportSource
{
public:
    virtual ~CCImportSource() = default;
    // Records (the first may be the list of a data file's field names).
    virtual std::optional<QVariantList> getData() const { return std::nullopt; }
    // Pictures: "Image Path" (a picture file) and/or "image" (a QImage).
    virtual std::optional<QList<QVariantMap>> getArtWorks() const { return std::nullopt; }
};
