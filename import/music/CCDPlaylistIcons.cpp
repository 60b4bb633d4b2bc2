/*
 * Gives a playlist record its icon in two steps: iconName turns the record's keys into a name, and
 * icon turns that name into a QIcon. Both steps walk the same table, kKinds, whose order decides
 * which key wins and whose last row takes what is left over. The QIcon is asked of the desktop
 * theme, with a glyph painted by drawGlyph as the fallback. Results stay in a function-local hash
 * that has no lock, so calls to icon belong on one thread.
 */
#include "import/music/CCDPlaylistIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// One row ties a playlist key to an icon name and a theme icon. Two rows may share a name, as
// "Videos" and "TV Shows" do; a search by name stops at the first, so such rows need the same
// themeName.
struct Kind
{
    // Only the key's presence counts, not its value. Null matches every playlist, so a row placed
    // after the null one would never be reached.
    const char *key;
    // Also picks the glyph in drawGlyph and serves as the cache key in icon.
    const char *name;
    const char *themeName; // the freedesktop icon that stands for it
};

// By the first key present; the last entry is every other playlist.
const Kind kKinds[] = {
    {"Master", "libraryTunes", "folder-music"},
    {"Folder", "folder", "folder"},
    {"Podcasts", "podcasts", "application-rss+xml"},
    {"Party Shuffle", "party", "media-playlist-shuffle"},
    {"Videos", "videos", "folder-videos"},
    {"TV Shows", "videos", "folder-videos"},
    {"Music", "music", "audio-x-generic"},
    {"Movies", "movies", "video-x-generic"},
    {"Genius Track ID", "genius", "starred"},
    {"Smart Criteria", "smart", "folder-saved-search"},
    {nullptr, "playlist", "view-media-playlist"},
};

const QColor kInk(60, 60, 66);
const QColor kBlue(59, 125, 216);
const QColor kPurple(128, 84, 196);

// `at` is the centre of the note's head. The stem stands 2 to the right and rises 8, so a note at
// (6, 11.5) reaches up to y 3.5. The painter keeps the pen and brush set here.
void drawNote(QPainter &p, const QColor &colour, const QPointF &at)
{
    p.setPen(QPen(colour, 1.4));
    p.setBrush(colour);
    p.drawEllipse(QPointF(at.x(), at.y()), 2.2, 1.7);
    p.drawLine(QPointF(at.x() + 2, at.y()), QPointF(at.x() + 2, at.y() - 8));
    p.drawLine(QPointF(at.x() + 2, at.y() - 8), QPointF(at.x() + 5.5, at.y() - 6));
}

// The glyph of `name` on a 16 by 16 square.
void drawGlyph(QPainter &p, const QString &name)
{
    // Most branches leave their pen and brush on the painter, so this expects a painter used for
    // one glyph. A name without a branch of its own gets the plain playlist drawing at the end.
    p.setRenderHint(QPainter::Antialiasing);
    if (name == QLatin1String("libraryTunes") || name == QLatin1String("smart")) {
        p.setPen(Qt::NoPen);
        p.setBrush(name == QLatin1String("smart") ? kPurple : kBlue);
        p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
        if (name == QLatin1String("libraryTunes")) {
            drawNote(p, Qt::white, QPointF(6, 11.5));
            return;
        }
        // A cog: a ring with eight teeth.
        p.setBrush(Qt::white);
        // Each tooth is the same rectangle above the centre, turned in steps of 45 degrees about
        // (8, 8); save and restore keep the turns from adding up. It spans radius 3 to 5.5 and so
        // overlaps the ring, whose stroke covers 2.4 to 4.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(i * 45.0);
            p.drawRect(QRectF(-1, -5.5, 2, 2.5));
            p.restore();
        }
        p.setPen(QPen(Qt::white, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 3.2, 3.2);
    } else if (name == QLatin1String("folder")) {
        QPainterPath path;
        path.moveTo(1, 4);
        path.lineTo(6, 4);
        path.lineTo(7.5, 5.5);
        path.lineTo(15, 5.5);
        path.lineTo(15, 13.5);
        path.lineTo(1, 13.5);
        path.closeSubpath();
        p.setPen(QPen(kBlue.darker(130), 0.8));
        p.setBrush(kBlue.lighter(140));
        p.drawPath(path);
    } else if (name == QLatin1String("podcasts")) {
        p.setPen(QPen(kPurple, 1.4));
        p.setBrush(kPurple);
        p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock: -45 to 45
        // is the right-hand wave, 135 to 225 the left-hand one.
        for (double r : {4.0, 6.5}) {
            const QRectF box(8 - r, 8 - r, 2 * r, 2 * r);
            p.drawArc(box, -45 * 16, 90 * 16);
            p.drawArc(box, 135 * 16, 90 * 16);
        }
    } else if (name == QLatin1String("party")) {
        p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 4.5), QPointF(12, 11.5));
        p.drawLine(QPointF(2, 11.5), QPointF(12, 4.5));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF({QPointF(15, 4.5), QPointF(11, 2.5), QPointF(11, 6.5)}));
        p.drawPolygon(QPolygonF({QPointF(15, 11.5), QPointF(11, 9.5), QPointF(11, 13.5)}));
    } else if (name == QLatin1String("videos") || name == QLatin1String("movies")) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        if (name == QLatin1String("videos")) {
            // A film strip.
            p.drawRect(QRectF(2, 1.5, 12, 13));
            p.setBrush(Qt::white);
            // The holes are 3.2 apart: the fourth runs from y 12.1 to 13.9, still inside the
            // strip, which ends at 14.5.
            for (int i = 0; i < 4; ++i) {
                p.drawRect(QRectF(3, 2.5 + i * 3.2, 1.6, 1.8));
                p.drawRect(QRectF(11.4, 2.5 + i * 3.2, 1.6, 1.8));
            }
            p.drawRect(QRectF(5.6, 3, 4.8, 10));
        } else {
            // A clapperboard.
            p.drawRect(QRectF(1.5, 6.5, 13, 8));
            p.save();
            // The origin moves to the bar's lower left corner, so the negative, counterclockwise
            // turn lifts the right end and leaves the hinge in place.
            p.translate(1.5, 5.5);
            p.rotate(-14);
            p.drawRect(QRectF(0, -3, 13, 3));
            p.setBrush(Qt::white);
            for (int i = 0; i < 3; ++i)
                p.drawPolygon(QPolygonF({QPointF(2 + i * 4, -3), QPointF(4 + i * 4, -3), QPointF(3 + i * 4, 0), QPointF(1 + i * 4, 0)}));
            p.restore();
        }
    } else if (name == QLatin1String("genius")) {
        QPolygonF star;
        // Ten corners 36 degrees apart alternate between radius 7 and 3. Starting at -90 degrees
        // puts the first tip at the top, at (8, 1.5).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3 : 7, a = M_PI / 5 * i - M_PI / 2;
            star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
        }
        p.setPen(QPen(kBlue.darker(140), 0.8));
        p.setBrush(kBlue);
        p.drawPolygon(star);
    } else if (name == QLatin1String("music")) {
        drawNote(p, kInk, QPointF(6, 12.5));
    } else {
        // A list with a note: the plain playlist.
        p.setPen(QPen(kInk, 1.2));
        // The third line stops at 7 instead of 9, clear of the note's head, whose left edge is at
        // 8.3.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(1.5, 3 + i * 3.5), QPointF(i == 2 ? 7 : 9, 3 + i * 3.5));
        drawNote(p, kBlue, QPointF(10.5, 13));
    }
}

// Paints the glyph at 16 and 32 pixels. Scaling the painter lets drawGlyph keep its 16 by 16
// coordinates at both sizes.
QIcon drawnIcon(const QString &name)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        // A new pixmap's content is undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.scale(scale, scale);
        drawGlyph(p, name);
        // Painting has to end before the icon takes the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

// Table order is priority: a record with both "Master" and "Music" gives "libraryTunes". The null
// key of the last row ends the search for records that have none of the keys.
QString CCDPlaylistIcons::iconName(const QVariantMap &playlist)
{
    for (const Kind &kind : kKinds)
        if (!kind.key || playlist.contains(QLatin1String(kind.key)))
            return QLatin1String(kind.name);
    return QStringLiteral("playlist");
}

QIcon CCDPlaylistIcons::icon(const QString &name)
{
    static QHash<QString, QIcon> made;
    // Starts at the last row, so an unknown name becomes "playlist" and shares that cache entry
    // instead of adding its own.
    const Kind *kind = &kKinds[std::size(kKinds) - 1];
    for (const Kind &candidate : kKinds)
        if (name == QLatin1String(candidate.name)) {
            kind = &candidate;
            break;
        }
    // The glyph is painted even when the theme has the icon, since the fallback is an argument of
    // fromTheme; the cache limits that to once per name.
    const QString key = QLatin1String(kind->name);
    auto found = made.constFind(key);
    if (found == made.constEnd())
        found = made.insert(key, QIcon::fromTheme(QLatin1String(kind->themeName), drawnIcon(key)));
    return found.value();
}
