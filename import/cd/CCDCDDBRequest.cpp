/*
 * Looks up an audio CD on a CDDB server with two posts: a query that turns the disc's track
 * offsets into a category and an id, then a read of that entry. startCDDBQueryReqest() checks the
 * disc and the e-mail address and calls send(); replyFinished() parses the answer and either sends
 * the read or caches the titles. m_discInformation starts as a copy of the TOC and is filled in by
 * both parsers, while m_bQueryCommand tells which of the two answers is awaited. Answers, errors
 * and time-outs all meet in end(), which emits finished().
 */
#include "import/cd/CCDCDDBRequest.h"

#include "foundation/FTBundle.h"
#include "foundation/FTHttp.h"
#include "import/music/CCDTrackValues.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

namespace {

const QString kServerKey = QStringLiteral("FTCDDBServer");
const QString kEmailKey = QStringLiteral("FTCDDBEmail");
const QString kDefaultServer = QStringLiteral("gnudb.gnudb.org");
constexpr qint64 kMaxReply = 1 << 20; // an xmcd entry is a few kilobytes

int g_defaultTimeoutMs = CCDCDDBRequest::kDefaultTimeoutMs;

// Kept inside a function so that it is constructed on first use, whatever the order in which the
// program's static objects are set up.
QByteArray &defaultExtraCertificates()
{
    static QByteArray certificates;
    return certificates;
}

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

// The three-digit status of a reply's first line; -1 when it has none (an HTML page).
int statusCode(const QString &line)
{
    // The three digits must stand alone: "200 rock ..." gives 200, while "2000" and "<html>" give
    // -1.
    static const QRegularExpression code(QStringLiteral("^([0-9]{3})(\\s|$)"));
    const QRegularExpressionMatch match = code.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Splits at line feeds and drops one closing carriage return per line, so "210 ok\r\n.\r\n"
// becomes "210 ok", "." and an empty last line.
QStringList replyLines(const QString &reply)
{
    QStringList lines = reply.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// "category discid title" of a match into the disc information.
bool readMatch(const QString &line, QVariantMap &information)
{
    // The id must be exactly eight hex digits; the title may be missing. Nothing is inserted
    // before the match succeeds, so a damaged line leaves the information as it was.
    static const QRegularExpression match(QStringLiteral("^(\\S+) ([0-9a-fA-F]{8})(?: (.*))?$"));
    const QRegularExpressionMatch parts = match.match(line);
    if (!parts.hasMatch())
        return false;
    const QString title = parts.captured(3);
    information.insert(QStringLiteral("Genre"), parts.captured(1));
    information.insert(QStringLiteral("CD ID"), parts.captured(2).toLower());
    information.insert(QStringLiteral("CD Disc Name"), title);
    // "Artist / Album" gives the artist "Artist" and the name "Album"; a title without a slash
    // becomes the name and leaves the artist empty.
    const QStringList pieces = title.split(QLatin1Char('/'));
    if (pieces.size() > 1) {
        information.insert(QStringLiteral("CD Artist"), pieces.at(0).trimmed());
        information.insert(QStringLiteral("CD Name"), pieces.at(1).trimmed());
    } else {
        information.insert(QStringLiteral("CD Artist"), QString());
        information.insert(QStringLiteral("CD Name"), title);
    }
    return true;
}

} // namespace

void CCDCDDBRequest::setDefaultExtraCaCertificates(const QByteArray &pem)
{
    defaultExtraCertificates() = pem;
}

void CCDCDDBRequest::setDefaultTimeout(int ms)
{
    g_defaultTimeoutMs = ms;
}

CCDCDDBRequest::CCDCDDBRequest(QObject *parent) : QObject(parent), m_timeoutMs(g_defaultTimeoutMs), m_extraCertificates(defaultExtraCertificates())
{
    m_network = new FTHttpClient(this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CCDCDDBRequest::timedOut);
}

CCDCDDBRequest::~CCDCDDBRequest()
{
    FTEndReply(m_reply, this);
}

QString CCDCDDBRequest::serverHost()
{
    // A preference that is missing or holds only spaces counts as not set and falls back to the
    // default server.
    const QString host = QSettings().value(kServerKey).toString().trimmed();
    return host.isEmpty() ? kDefaultServer : host;
}

QString CCDCDDBRequest::helloEmail()
{
    return QSettings().value(kEmailKey).toString().trimmed();
}

QUrl CCDCDDBRequest::endpoint()
{
    // The scheme is fixed here and the path, query and fragment are replaced below, so the
    // preference can only choose the host and port, even when more was typed.
    QUrl url(QStringLiteral("https://") + serverHost());
    url.setPath(QStringLiteral("/~cddb/cddb.cgi"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QString CCDCDDBRequest::helloText(const QString &email)
{
    // Refuses an address without an "@", with one at either end, or with more than one.
    // startCDDBQueryReqest() uses the empty result as its test for a usable address.
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == email.size() - 1 || email.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return QString();
    // The plus sign separates the words of a command, so one inside the user name has to be sent
    // as "%2B".
    const QByteArray user = QUrl::toPercentEncoding(email.left(at).trimmed());
    const QByteArray host = QUrl::toPercentEncoding(email.mid(at + 1).trimmed());
    return QStringLiteral("&hello=") + QString::fromLatin1(user) + QLatin1Char('+') + QString::fromLatin1(host)
        + QStringLiteral("+xmcd+2.1&proto=6");
}

QString CCDCDDBRequest::queryBody(const QVariantMap &toc, const QString &email)
{
    // Every track of the TOC is counted and sent, data tracks included. Two tracks at offsets 150
    // and 15000 on a disc of length 400 give "+2+150+15000+400" after the id.
    const QVariantList tracks = toc.value(QStringLiteral("CD Tracks")).toList();
    QString body = QStringLiteral("cmd=cddb+query+") + toc.value(QStringLiteral("CD ID")).toString()
        + QLatin1Char('+') + QString::number(tracks.size());
    for (const QVariant &track : tracks)
        body += QLatin1Char('+') + QString::number(track.toMap().value(QStringLiteral("Track Offset")).toString().toLongLong());
    body += QLatin1Char('+') + QString::number(toc.value(QStringLiteral("CD Length")).toString().toLongLong());
    return body + helloText(email);
}

bool CCDCDDBRequest::parseQueryReply(const QString &reply, QVariantMap &information)
{
    const QStringList lines = replyLines(reply);
    if (lines.isEmpty())
        return false;
    const int code = statusCode(lines.constFirst());
    // An exact match stands on the status line itself; mid(4) cuts off "200 " and leaves category,
    // id and title.
    if (code == 200)
        return readMatch(lines.constFirst().mid(4), information);
    // Here the matches follow the status line, one on each line. A "." directly after it means an
    // empty list, which counts as not found.
    if ((code == 210 || code == 211) && lines.size() > 1 && lines.at(1) != QLatin1String("."))
        return readMatch(lines.at(1), information);
    return false;
}

bool CCDCDDBRequest::parseReadData(const QString &reply, QVariantMap &information)
{
    const QStringList lines = replyLines(reply);
    if (lines.isEmpty() || statusCode(lines.constFirst()) != 210)
        return false;
    // Entry lines end in "\r\n"; a line without its "\r" is what a reply cut short leaves
    // behind, and adds nothing.
    const QStringList pieces = reply.split(QLatin1Char('\n'));
    bool hasYear = false;
    QString year;
    QHash<int, QString> titles;
    static const QRegularExpression titleKey(QStringLiteral("^TTITLE([0-9]{1,2})=(.*)$"));
    // Starts at 1 because piece 0 is the status line. The raw pieces are used, not the result of
    // replyLines(), which has already removed the "\r" that marks a complete line.
    for (int i = 1; i < pieces.size(); ++i) {
        if (!pieces.at(i).endsWith(QLatin1Char('\r')))
            continue;
        const QString line = pieces.at(i).chopped(1);
        if (line == QLatin1String("."))
            break;
        if (line.startsWith(QLatin1String("DYEAR="))) {
            hasYear = true;
            year = line.mid(6).trimmed();
            continue;
        }
        // Lines with the same number are appended in their order: "TTITLE0=Long " and
        // "TTITLE0=Name" give "Long Name" for track 0, the first of the TOC.
        const QRegularExpressionMatch match = titleKey.match(line);
        if (match.hasMatch())
            titles[match.captured(1).toInt()] += match.captured(2);
    }
    if (hasYear)
        information.insert(QStringLiteral("Year"), year);
    const QVariantList tracks = information.value(QStringLiteral("CD Tracks")).toList();
    QVariantList titled;
    // Keeps only tracks that have a title line, an empty one included. With lines for 0 and 2 on a
    // three-track disc, the second track is dropped.
    for (int i = 0; i < tracks.size(); ++i) {
        if (!titles.contains(i))
            continue;
        QVariantMap track = tracks.at(i).toMap();
        track.insert(QStringLiteral("Track Title"), titles.value(i));
        titled << track;
    }
    // Without a single title line the track list of the TOC stays in place.
    if (!titled.isEmpty())
        information.insert(QStringLiteral("CD Tracks"), titled);
    return true;
}

void CCDCDDBRequest::writeCDInfoIntoPreferences(const QVariantMap &information)
{
    auto text = [&](const char *key) { return information.value(QString::fromLatin1(key)).toString(); };
    const QVariantList discs{QVariantMap{{QStringLiteral("Name"), text("CD Disc Name")},
                                         {QStringLiteral("CDDisc"), true},
                                         {QStringLiteral("DISC CDDB ID"), text("CD ID")}}};
    QVariantList songs;
    for (const QVariant &value : information.value(QStringLiteral("CD Tracks")).toList()) {
        const QVariantMap track = value.toMap();
        if (track.value(QStringLiteral("Data")).toBool())
            continue; // a data track has a title in the entry but is no song
        // The track id is the number of songs so far, so it runs on without gaps: audio, data,
        // audio gives 0 and 1.
        QVariantMap song{{QStringLiteral("Name"), track.value(QStringLiteral("Track Title")).toString()},
                         {QStringLiteral("Total Time"), track.value(QStringLiteral("Track Length")).toString()},
                         {QStringLiteral("Artist"), text("CD Artist")},
                         {QStringLiteral("Composer"), QString()},
                         {QStringLiteral("Year"), text("Year")},
                         {QStringLiteral("Track ID"), int(songs.size())},
                         {QStringLiteral("Album"), text("CD Name")},
                         {QStringLiteral("PlayList Name"), text("CD Disc Name")}};
        // A length that comes out as 0 seconds adds no key at all.
        const qint64 seconds = getSecondsFromString(track.value(QStringLiteral("Track Length")).toString());
        if (seconds != 0)
            song.insert(QStringLiteral("Total Time Seconds"), seconds);
        songs << song;
    }
    QSettings settings;
    settings.setValue(QStringLiteral("FTCDDBDiscs"), discs);
    // The inner QVariant keeps the songs as one element of an outer list, beside the single disc
    // stored above.
    settings.setValue(QStringLiteral("FTCDDBSongs"), QVariantList{QVariant(songs)});
    settings.sync();
}

// A refusal returns false without emitting finished(), so a caller must not wait for the signal
// then. A call during a running request also leaves outcome() untouched.
bool CCDCDDBRequest::startCDDBQueryReqest(const QVariantMap &toc)
{
    if (m_reply)
        return false; // the running request goes on
    if (toc.isEmpty() || toc.value(QStringLiteral("CD Tracks")).toList().isEmpty()) {
        m_outcome = NoDisc;
        return false;
    }
    if (helloText(helloEmail()).isEmpty()) {
        m_outcome = NoEmail;
        return false;
    }
    // Starting from a fresh copy of the TOC keeps the year and titles of an earlier disc out of
    // this one.
    m_discInformation = toc;
    m_bQueryCommand = true;
    return send(queryBody(toc, helloEmail()));
}

bool CCDCDDBRequest::send(const QString &body)
{
    FTHttpRequest request(endpoint());
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.extraCaCertificates = m_extraCertificates;
    m_error.clear();
    m_outcome = Running;
    // Stays true from the query through the read, so a polling thread does not see a gap between
    // the two.
    m_inUse = true;
    m_reply = m_network->post(request, body.toUtf8());
    connect(m_reply, &FTHttpReply::finished, this, &CCDCDDBRequest::replyFinished);
    // Nothing is read before the reply has finished, so bytesAvailable() is all that has arrived;
    // above 1048576 bytes the reply is aborted.
    connect(m_reply, &FTHttpReply::readyRead, this, [this] {
        if (m_reply && m_reply->bytesAvailable() > kMaxReply)
            m_reply->abort();
    });
    // Restarted for each post: with 15000 ms, query and read may together take close to 30
    // seconds.
    m_timer->start(m_timeoutMs);
    return true;
}

void CCDCDDBRequest::replyFinished()
{
    FTHttpReply *reply = m_reply;
    if (!reply)
        return;
    // Cleared first, because send() below stores the reply of the read in the same member. The old
    // reply is the sender of this signal and therefore goes by deleteLater().
    m_reply = nullptr;
    reply->deleteLater();
    m_timer->stop();
    if (reply->error() != FTHttpReply::NoError) {
        m_error = reply->errorString();
        end(Failed);
        return;
    }
    const QString text = QString::fromUtf8(reply->read(kMaxReply));
    if (m_bQueryCommand) {
        if (!parseQueryReply(text, m_discInformation)) {
            end(NotFound);
            return;
        }
        m_bQueryCommand = false;
        // Category and id come from the server's match, which has replaced the id of the TOC and
        // may differ from it.
        const QString body = QStringLiteral("cmd=cddb+read+") + m_discInformation.value(QStringLiteral("Genre")).toString()
            + QLatin1Char('+') + m_discInformation.value(QStringLiteral("CD ID")).toString() + helloText(helloEmail());
        send(body);
        return;
    }
    if (!parseReadData(text, m_discInformation)) {
        end(NotFound);
        return;
    }
    // The cache is written before end() so that whoever handles finished() already finds the new
    // titles there.
    writeCDInfoIntoPreferences(m_discInformation);
    end(Found);
}

void CCDCDDBRequest::timedOut()
{
    FTEndReply(m_reply, this);
    end(TimedOut);
}

void CCDCDDBRequest::end(Outcome outcome)
{
    // The outcome is set before the flag is cleared, so a thread that sees isFinished() turn true
    // also sees how the request ended.
    m_outcome = outcome;
    m_inUse = false;
    Q_EMIT finished();
}

QString CCDCDDBRequest::message() const
{
    switch (m_outcome) {
    case NotFound:
        return vosk("The online CD database does not know this disc.");
    case Failed:
        return vosk("The online CD database could not be reached: %1").arg(m_error);
    case TimedOut:
        return vosk("The online CD database did not answer in time.");
    case NoEmail:
        return vosk("To look up the titles online, enter your e-mail address under Preferences > Importing.");
    // Covers NoDisc too, besides Idle, Running and Found: a missing disc gives no text here.
    default:
        return QString();
    }
}
