/*
 * Keeps a list of recently used paper ids, newest first, in memory and in QSettings, and draws on
 * it to choose a paper for a kind of design element. The list is read on first use, and each
 * change is written back at once. A separate path turns a paper into a mail URL and hands it to an
 * opener that can be replaced.
 */
#include "formats/FTPaperChoice.h"

#include "formats/CCDPaperFormats.h"
#include "foundation/FTBundle.h"

#include <QDesktopServices>
#include <QSettings>

#include <algorithm>

namespace {

// Changing this key, spelling included, would lose sight of the lists already stored.
const QString kRecentKey = QStringLiteral("PapperSelectionRecentList");

QStringList &recent()
{
    static QStringList list;
    return list;
}

bool &recentLoaded()
{
    static bool loaded = false;
    return loaded;
}

// Removes ids that match neither a predefined nor a custom paper; the rest keep their order.
void dropUnknown(QStringList &ids)
{
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](const QString &id) { return !CCDRecentPapers::lookUp(id); }),
              ids.end());
}

// Empty until setPrimeraProbe() is called, so it must be tested before the call: an empty
// std::function throws.
std::function<bool()> &primeraProbe()
{
    static std::function<bool()> probe;
    return probe;
}

std::function<bool(const QUrl &)> &mailOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

CCDPaperFormatPtr CCDRecentPapers::lookUp(const QString &paperId)
{
    // Predefined papers come first, so one of them hides a custom paper with the same id.
    if (auto p = CCDPaperFormats::getShared().paperFormatById(paperId))
        return p;
    return CCDPaperFormats::customFormatByID(paperId);
}

const QStringList &CCDRecentPapers::recentArray()
{
    if (!recentLoaded())
        load();
    return recent();
}

void CCDRecentPapers::load()
{
    recentLoaded() = true;
    recent() = QSettings().value(kRecentKey).toStringList();
    // Pruned in memory only; the stored list keeps the unknown ids until the next store().
    dropUnknown(recent());
}

void CCDRecentPapers::store()
{
    QSettings settings;
    settings.setValue(kRecentKey, recent());
    settings.sync();
}

void CCDRecentPapers::record(const QString &paperId)
{
    // Called for its loading: without it, the first record of a run would overwrite the stored
    // list with a single id.
    recentArray();
    QStringList &list = recent();
    // Removing the id first avoids duplicates and moves a known paper to the front: recording C in
    // A, B, C gives C, A, B.
    list.removeAll(paperId);
    list.prepend(paperId);
    while (list.size() > kMaxRecent)
        list.removeLast();
    dropUnknown(list);
    store();
}

void CCDRecentPapers::removeAt(int index)
{
    recentArray();
    if (index < 0 || index >= recent().size())
        return;
    recent().removeAt(index);
    store();
}

void CCDRecentPapers::clear()
{
    // Marked as loaded without reading, since the stored list is about to be replaced by an empty
    // one.
    recentLoaded() = true;
    recent().clear();
    store();
}

QStringList CCDRecentPapers::recentArrayWithMediaType(int mediaType)
{
    QStringList out;
    if (mediaType < 0 || mediaType > 2)
        return out;
    for (const QString &id : recentArray()) {
        const CCDPaperFormatPtr p = lookUp(id);
        if (!p)
            continue;
        // 1 selects direct-to-disc papers, 2 LightScribe ones and 0 those that are neither; a
        // paper with both properties is listed under 1 and 2.
        const bool fits = mediaType == 1   ? p->directToDisc()
                          : mediaType == 2 ? p->isLightScribe()
                                           : !p->directToDisc() && !p->isLightScribe();
        if (fits)
            out << id;
    }
    return out;
}

namespace FTPaperChoice {

CCDPaperFormatPtr paperFormatWithDesignElementType(int type, const QString &paperId, const QStringList &otherIds,
                                                   const QString &preferredId, int mediaType)
{
    auto fits = [type](const CCDPaperFormatPtr &p) { return p && p->labelIndexWithType(type) >= 0; };
    // The paper asked for is returned without checking that it has a label of this type; the
    // fits() test applies only to the preferred, recent and other ids below.
    if (CCDPaperFormatPtr p = CCDRecentPapers::lookUp(paperId))
        return p;
    if (CCDPaperFormatPtr p = CCDRecentPapers::lookUp(preferredId); fits(p))
        return p;
    // Media type 3 gets an empty list here, so it goes straight on to otherIds.
    for (const QString &id : CCDRecentPapers::recentArrayWithMediaType(mediaType))
        if (CCDPaperFormatPtr p = CCDRecentPapers::lookUp(id); fits(p))
            return p;
    for (const QString &id : otherIds)
        if (CCDPaperFormatPtr p = CCDRecentPapers::lookUp(id); fits(p))
            return p;
    // These names serve as ids and must match the predefined formats exactly. Type 0 has none, and
    // an id that is not found also falls through to the choice by element type.
    QString standard;
    if (mediaType == 2)
        standard = QStringLiteral("LightScribe Full Label");
    else if (mediaType == 3)
        standard = QString::fromUtf8("Labelflash\u2122 Full Label");
    else if (mediaType == 1)
        standard = primeraProbe() && primeraProbe()() ? QStringLiteral("Primera CD/DVD (CD Tray)")
                                                      : QStringLiteral("Epson Tray Type 1 (CD Tray)");
    if (!standard.isEmpty())
        if (CCDPaperFormatPtr p = CCDPaperFormats::getShared().paperFormatById(standard))
            return p;
    return CCDPaperFormats::getShared().paperFormatByDesignElementType(type);
}

void setPrimeraProbe(std::function<bool()> probe)
{
    primeraProbe() = std::move(probe);
}

QString paperMailBody(const CCDPaperFormat &paper)
{
    const QChar ellipsis(0x2026);
    return FTLocalizedString("Printer: write your printer model here", "vosk") + ellipsis + QLatin1Char('\n')
           + FTLocalizedString("Paper: write original paper name here", "vosk") + ellipsis + QStringLiteral("\n\n")
           + FTLocalizedString("Description", "vosk") + QStringLiteral(":\n\n")
           + CCDPaperFormat::dictionaryForMailFromPaperFormat(paper);
}

QUrl paperMailURL(const CCDPaperFormat &paper)
{
    const QString address = FTBundleInfo(QStringLiteral("FTPaperMailURL")).toString();
    if (address.isEmpty())
        return {};
    // The address may carry a subject already; otherwise the body starts the query.
    const QString joint = address.contains(QLatin1Char('?')) ? QStringLiteral("&body=") : QStringLiteral("?body=");
    // The body holds line breaks and may hold & or #, which would break the query unescaped. The
    // escaped text is pure ASCII, so fromLatin1 loses nothing.
    const QByteArray escaped = QUrl::toPercentEncoding(paperMailBody(paper));
    return QUrl(address + joint + QString::fromLatin1(escaped), QUrl::TolerantMode);
}

void sendPaperFormat(const CCDPaperFormat *paper)
{
    if (!paper)
        return;
    const QUrl url = paperMailURL(*paper);
    // With no address configured the URL is empty and nothing is opened; the opener's result is
    // not passed on.
    if (url.isValid() && !url.isEmpty())
        mailOpener()(url);
}

void setMailOpener(std::function<bool(const QUrl &)> opener)
{
    mailOpener() = std::move(opener);
}

} // namespace FTPaperChoice
