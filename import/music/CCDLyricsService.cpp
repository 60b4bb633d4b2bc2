/*
 * Looks up one song's lyrics in up to two HTTP steps: the first learns the address of the lyrics
 * script, kept in m_scriptPath so that later fetches go straight to the second, the lyrics
 * themselves. Each step puts its reply in m_reply and goes on from the reply's signals. The
 * handlers carry the value m_generation had at the request, and cancel() changes it, so an
 * abandoned request can't touch the state of the next. Good and bad outcomes are reported as
 * signals, with finished() last.
 */
#include "import/music/CCDLyricsService.h"

#include "foundation/FTBundle.h"
#include "foundation/FTHttp.h"

#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

QByteArray &defaultExtraCertificates()
{
    static QByteArray certificates;
    return certificates;
}

QString accessKey()
{
    return QSettings().value(QStringLiteral("FTLyricsServiceKey"), QStringLiteral("quorvantipels")).toString();
}

// Lyrics longer than this are not a song's (the answer is cut there).
constexpr qsizetype kMaxLyrics = 1 << 20;

} // namespace

// The default certificates are copied here, so a later setDefaultExtraCaCertificates() reaches
// only services made after it.
CCDLyricsService::CCDLyricsService(QObject *parent)
    : QObject(parent), m_network(new FTHttpClient(this)), m_extraCertificates(defaultExtraCertificates())
{
}

CCDLyricsService::~CCDLyricsService()
{
    cancel();
}

void CCDLyricsService::setDefaultExtraCaCertificates(const QByteArray &pem)
{
    defaultExtraCertificates() = pem;
}

QString CCDLyricsService::serviceAddress()
{
    const QString address = QSettings().value(QStringLiteral("FTLyricsServiceURL")).toString().trimmed();
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QString();
    return address;
}

// Only white space starts a new word: "AC/DC live" becomes "Ac/dc Live".
QString CCDLyricsService::capitalized(const QString &text)
{
    QString out = text.toLower();
    bool start = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

FTHttpReply *CCDLyricsService::get(const QUrl &url)
{
    FTHttpRequest request(url);
    request.extraCaCertificates = m_extraCertificates;
    request.transferTimeoutMs = kTimeoutMs;
    return m_network->get(request);
}

void CCDLyricsService::cancel()
{
    // Raised before the reply is ended, so a signal that ending it may set off already belongs to
    // an old generation and is ignored.
    ++m_generation;
    FTEndReply(m_reply, this);
}

void CCDLyricsService::fetch(const QString &artist, const QString &title)
{
    cancel();
    m_artist = capitalized(artist);
    m_title = capitalized(title);
    m_lyrics.clear();
    // Answered before fetch() returns, without a request. The service address is needed even when
    // m_scriptPath is known, so clearing the preference stops later fetches too.
    if (m_artist.trimmed().isEmpty() || m_title.trimmed().isEmpty() || serviceAddress().isEmpty()) {
        Q_EMIT lyricsUnavailable(vosk("Can't find the lyrics for this song."));
        Q_EMIT finished();
        return;
    }
    if (m_scriptPath.isEmpty())
        requestScriptAddress();
    else
        requestLyrics();
}

void CCDLyricsService::requestScriptAddress()
{
    QUrl url(serviceAddress());
    // Replaces any path in the preference, so a service below a subfolder can't be reached this
    // way.
    url.setPath(QStringLiteral("/scripts/appsupport/get_lyrics_script_path.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), accessKey());
    url.setQuery(query);
    m_reply = get(url);
    const quint64 generation = m_generation;
    connect(m_reply, &FTHttpReply::finished, this, [this, generation] {
        if (generation == m_generation)
            scriptAnswered();
    });
}

void CCDLyricsService::scriptAnswered()
{
    FTHttpReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != FTHttpReply::NoError) {
        Q_EMIT lyricsUnavailable(vosk("Internet connection has failed."));
        Q_EMIT finished();
        return;
    }
    // The answer is taken as nothing but the address: at most 4096 bytes are read and the white
    // space around them is dropped.
    const QString answer = QString::fromUtf8(reply->read(4096)).trimmed();
    const QUrl script(answer);
    // Only a text script over HTTPS: a script to run ("js") is never taken.
    if (script.isValid() && script.scheme() == QLatin1String("https") && !script.host().isEmpty()
        && script.path().endsWith(QLatin1String(".php"), Qt::CaseInsensitive))
        m_scriptPath = answer;
    else
        m_scriptPath.clear();
    if (m_scriptPath.isEmpty()) {
        Q_EMIT lyricsUnavailable(vosk("Can't find the lyrics for this song."));
        Q_EMIT finished();
        return;
    }
    requestLyrics();
}

void CCDLyricsService::requestLyrics()
{
    QUrl url(m_scriptPath);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), accessKey());
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("txt"));
    // Values as query values: "&", "=", "+" and every non-ASCII letter percent-escaped (UTF-8).
    auto value = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    query.addQueryItem(QStringLiteral("artist"), value(m_artist));
    query.addQueryItem(QStringLiteral("song"), value(m_title));
    // The values are escaped already, "Rock & Roll" as "Rock%20%26%20Roll", and must stay so: a
    // bare "&" would start a new parameter.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // A new decoder for each answer, since bytes left over from a cancelled one would garble the
    // start of this one.
    m_decoder = QStringDecoder(QStringDecoder::Utf8);
    m_lyrics.clear();
    m_reply = get(url);
    const quint64 generation = m_generation;
    connect(m_reply, &FTHttpReply::readyRead, this, [this, generation] {
        if (generation == m_generation)
            lyricsChunk();
    });
    connect(m_reply, &FTHttpReply::finished, this, [this, generation] {
        if (generation == m_generation)
            lyricsDone();
    });
}

void CCDLyricsService::lyricsChunk()
{
    if (!m_reply || m_reply->error() != FTHttpReply::NoError)
        return;
    // One decoder for the whole answer: a character split between two pieces stays whole.
    m_lyrics += m_decoder.decode(m_reply->readAll());
    if (m_lyrics.size() > kMaxLyrics)
        m_lyrics.truncate(kMaxLyrics);
    // A text that is so far only one of these words is held back, because lyricsDone() may turn it
    // into a message.
    const QString trimmed = m_lyrics.trimmed();
    if (trimmed.compare(QLatin1String("instrumental"), Qt::CaseInsensitive) != 0
        && trimmed.compare(QLatin1String("undefined"), Qt::CaseInsensitive) != 0 && !trimmed.isEmpty())
        Q_EMIT lyricsReceived(m_lyrics);
}

void CCDLyricsService::lyricsDone()
{
    FTHttpReply *reply = m_reply;
    if (!reply)
        return;
    // Takes the bytes not read yet. It must come before m_reply is cleared, as lyricsChunk()
    // returns at once without a reply.
    lyricsChunk();
    m_reply = nullptr;
    reply->deleteLater();
    // A failure part-way ends in a message even when pieces have already gone out, so a receiver
    // must be ready for lyricsUnavailable() after text.
    if (reply->error() != FTHttpReply::NoError) {
        m_lyrics.clear();
        Q_EMIT lyricsUnavailable(vosk("Internet connection has failed."));
    } else {
        m_lyrics += m_decoder.decode(QByteArray());
        const QString trimmed = m_lyrics.trimmed();
        if (trimmed.compare(QLatin1String("instrumental"), Qt::CaseInsensitive) == 0) {
            m_lyrics.clear();
            Q_EMIT lyricsUnavailable(vosk("Instrumental"));
        } else if (trimmed.isEmpty() || trimmed.compare(QLatin1String("undefined"), Qt::CaseInsensitive) == 0
                   || m_decoder.hasError()) {
            m_lyrics.clear();
            Q_EMIT lyricsUnavailable(vosk("Can't find the lyrics for this song."));
        } else {
            Q_EMIT lyricsReceived(m_lyrics);
        }
    }
    Q_EMIT finished();
}
