#pragma once

#include "formats/CCDPaperFormat.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The process-wide list of recently chosen papers (newest first, at most 25 identifiers),
// kept in the preferences under "PapperSelectionRecentList". Identifiers that name neither a
// standard nor a custom paper are dropped whenever the list is loaded or changed.
class CCDRecentPapers
{
public:
    static constexpr int kMaxRecent = 25;

    // Loaded on first use.
    static const QStringList &recentArray();
    // Reads the stored list again.
    static void load();
    // Moves the identifier to the front, cuts the list and stores it.
    static void record(const QString &paperId);
    // Removes one entry (ignored outside the list) and stores the list.
    static void removeAt(int index);
    static void clear();
    // The recent identifiers whose paper still exists and suits the medium: 0 papers that are
    // neither direct-to-disc nor LightScribe, 1 direct-to-disc papers, 2 LightScribe papers;
    // any other medium gives an empty list.
    static QStringList recentArrayWithMediaType(int mediaType);

    // A standard paper (by identifier, as the paper database finds it), else a custom paper
    // of exactly that identifier; null when neither.
    static CCDPaperFormatPtr lookUp(const QString &paperId);

private:
    static void store();
};

// Choosing the paper a design element prints on, and mailing a paper to the maker.
namespace FTPaperChoice {

// The paper for a design element of `type`: the stored identifier, the project's preferred
// one, the recent papers of the medium, the further identifiers, the medium's standard paper,
// then the first paper of the kind (0 paper, 1 disc tray, 2 LightScribe, 3 Labelflash).
CCDPaperFormatPtr paperFormatWithDesignElementType(int type, const QString &paperId, const QStringList &otherIds,
                                                   const QString &preferredId, int mediaType);

// Whether a Primera disc publisher is installed; the printing layer installs the probe
// (none: not installed).
void setPrimeraProbe(std::function<bool()> probe);

// The mail text of a paper: the printer and paper lines to fill in, "Description:" and the
// paper's XML text.
QString paperMailBody(const CCDPaperFormat &paper);
// The "FTPaperMailURL" address with the escaped body appended as a query item ("?body=" when
// the address has no query yet, else "&body="); empty when the address is missing.
QUrl paperMailURL(const CCDPaperFormat &paper);
// Opens a new message with paperMailURL in the user's mail program; nothing for no paper.
void sendPaperFormat(const CCDPaperFormat *paper);
// How mail URLs are opened (the desktop's handler by default); tests replace it.
void setMailOpener(std::function<bool(const QUrl &)> opener);

} // namespace FTPaperChoice
