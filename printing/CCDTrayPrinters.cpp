/*
 * Works out from a CUPS queue's PPD whether its driver offers a CD/DVD tray, and turns that into a
 * page set-up and job options. A printer name becomes a queue id, the id becomes PPD text (from
 * the installed provider or the server), and the text is parsed into a description that the other
 * functions query. Nothing is cached here, so each description costs a new PPD read. Two things
 * are shared: the provider, and the settings map that rememberManualPaper writes and
 * setEpsonDirectPrintingPageSetup reads. The page set-up has to run before jobOptions, which takes
 * the page size from the print info's paper name.
 */
#include "printing/CCDTrayPrinters.h"

#include "discprint/CCDCupsConnection.h"
#include "discprint/CCDDiscPrintHelpers.h"

#include "formats/CCDPaperFormat.h"
#include "printing/CCDPrintInfo.h"

#include <QFile>
#include <QHash>
#include <QVector>
#include <QLoggingCategory>
#include <QSettings>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcTray, "lumora.printing.tray")

const QString kManualPaperNames = QStringLiteral("VoskEpsonPageSetupManualPaperNames");
// A PPD larger than this is not a driver description.
constexpr qint64 kMaximumPpdBytes = 8 * 1024 * 1024;

// Returns a reference so that setPpdProvider can assign through it; an empty function means the
// server is asked.
std::function<QByteArray(const QString &)> &ppdProvider()
{
    static std::function<QByteArray(const QString &)> provider;
    return provider;
}

QString firstDiscChoice(const QList<CCDPpdChoice> &choices)
{
    // Either the keyword or the text may name the tray, but the keyword is returned, because that
    // is what goes into a CUPS option. With several disc choices the first in PPD order wins.
    for (const CCDPpdChoice &choice : choices)
        if (CCDTrayPrinters::isDiscTrayName(choice.keyword) || CCDTrayPrinters::isDiscTrayName(choice.text))
            return choice.keyword;
    return {};
}

// A PPD main keyword line: "*Keyword Option/Text: value". False for comments, queries and
// continuation lines.
struct PpdLine
{
    QString keyword, option, text, value;
    bool open = false;  // the value is a quoted string that goes on past this line
};

// For "*InputSlot CDTray/CD Tray: ..." the keyword is "InputSlot", the option "CDTray" and the
// text "CD Tray". Without a slash the text repeats the option. A line without a colon, such as
// "*End", still counts and has an empty value.
bool parseLine(const QByteArray &raw, PpdLine *line)
{
    if (!raw.startsWith('*') || raw.startsWith("*%") || raw.startsWith("*?"))
        return false;
    const QString text = QString::fromLatin1(raw);
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString head = (colon < 0 ? text : text.left(colon)).mid(1);
    line->value = colon < 0 ? QString() : text.mid(colon + 1).trimmed();
    // A single quote mark at the start means the string closes on a later line; two marks mean it
    // closes on this one.
    line->open = line->value.startsWith(QLatin1Char('"')) && line->value.count(QLatin1Char('"')) == 1;
    const int space = head.indexOf(QLatin1Char(' '));
    line->keyword = (space < 0 ? head : head.left(space)).trimmed();
    const QString choice = space < 0 ? QString() : head.mid(space + 1).trimmed();
    const int slash = choice.indexOf(QLatin1Char('/'));
    line->option = (slash < 0 ? choice : choice.left(slash)).trimmed();
    line->text = slash < 0 ? line->option : choice.mid(slash + 1).trimmed();
    return !line->keyword.isEmpty();
}

// Each end is handled by itself, so a value with a quote mark on one side, or none, still comes
// out usable.
QString unquoted(QString value)
{
    if (value.startsWith(QLatin1Char('"')))
        value.remove(0, 1);
    if (value.endsWith(QLatin1Char('"')))
        value.chop(1);
    return value.trimmed();
}

QByteArray ppdFromServer(const QString &queue)
{
    char path[1024] = {};
    // A zero time together with an empty path makes CUPS fetch the PPD unconditionally into a
    // temporary file, whose name it writes to path. That file is ours to delete on every way out.
    time_t modified = 0;
    const CCDCupsConnection connection;
    if (!connection)
        return {};
    // The PPD interface is the one that answers a queue's input slots and media by their
    // driver names, which are what the tray's rules look at.
    const http_status_t status =
        connection.cups()->cupsGetPPD3(connection.http(), queue.toUtf8().constData(), &modified, path, sizeof path);
    if (status != HTTP_STATUS_OK) {
        if (path[0])
            ::unlink(path);
        qCDebug(lcTray) << "no PPD for" << queue << int(status);
        return {};
    }
    // A file that cannot be opened or exceeds the limit leaves bytes empty, which describe treats
    // like a missing PPD.
    QFile file(QString::fromLocal8Bit(path));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaximumPpdBytes)
        bytes = file.readAll();
    ::unlink(path);
    return bytes;
}

} // namespace

QString CCDPrinterDescription::discSlot() const
{
    return firstDiscChoice(inputSlots);
}

QString CCDPrinterDescription::discMedia() const
{
    return firstDiscChoice(mediaTypes);
}

// The pointer refers into pageSizes, so it is valid only while this description lives and the list
// is unchanged.
const CCDPpdPageSize *CCDPrinterDescription::pageSizeNamed(const QString &name) const
{
    for (const CCDPpdPageSize &size : pageSizes)
        if (size.keyword.compare(name, Qt::CaseInsensitive) == 0 || size.text.compare(name, Qt::CaseInsensitive) == 0)
            return &size;
    return nullptr;
}

namespace CCDTrayPrinters {

bool isDiscTrayName(const QString &name)
{
    // Dropping punctuation and spaces lets one spelling stand for many: "CD/DVD" and "cd-dvd" both
    // become "cddvd", and "CD-R" becomes "cdr".
    QString squeezed;
    for (const QChar c : name)
        if (c.isLetterOrNumber())
            squeezed += c.toLower();
    // These short names must match whole. Searched for as parts, they would also hit unrelated
    // words that happen to contain the letters.
    if (squeezed == QLatin1String("cd") || squeezed == QLatin1String("dvd") || squeezed == QLatin1String("cdr"))
        return true;
    for (const char *part : {"cddvd", "dvdcd", "disc", "disk", "cdtray", "dvdtray"})
        if (squeezed.contains(QLatin1String(part)))
            return true;
    return false;
}

CCDPrinterDescription parsePpd(const QByteArray &ppd, const QString &queue)
{
    CCDPrinterDescription description;
    description.queue = queue;
    QString nickName;
    // A *PaperDimension gives its size to every *PageSize of its name read before it, a later
    // one overriding an earlier: kept with the count of page sizes at its line and paired after
    // the read in one pass from the end, not by a search of the sizes for each line.
    struct Dimension
    {
        // The number of page sizes already read at this line, which is also the index of the next
        // one.
        qsizetype sizesBefore;
        QString keyword;
        QSizeF points;
    };
    QVector<Dimension> dimensions;
    bool inQuotedValue = false;
    for (const QByteArray &raw : ppd.split('\n')) {
        const QByteArray bytes = raw.endsWith('\r') ? raw.chopped(1) : raw;
        // Lines inside a multi-line value are skipped up to and including the one with the closing
        // quote mark; otherwise driver code starting with an asterisk would be read as keywords.
        if (inQuotedValue) {
            inQuotedValue = !bytes.contains('"');
            continue;
        }
        PpdLine line;
        if (!parseLine(bytes, &line))
            continue;
        // Set before the keyword is looked at, so long values of keywords ignored below are
        // skipped as well.
        inQuotedValue = line.open;
        if (line.keyword == QLatin1String("ModelName") && line.option.isEmpty())
            description.model = unquoted(line.value);
        else if (line.keyword.startsWith(QLatin1String("Default")) && line.keyword.size() > 7 && line.option.isEmpty())
            description.defaults.insert(line.keyword.mid(7), unquoted(line.value));
        else if (line.keyword == QLatin1String("NickName") && line.option.isEmpty())
            nickName = unquoted(line.value);
        else if (line.option.isEmpty())
            continue;
        else if (line.keyword == QLatin1String("InputSlot"))
            description.inputSlots.append({line.option, line.text});
        else if (line.keyword == QLatin1String("MediaType"))
            description.mediaTypes.append({line.option, line.text});
        else if (line.keyword == QLatin1String("PageSize"))
            description.pageSizes.append({line.option, line.text, QSizeF()});
        else if (line.keyword == QLatin1String("PaperDimension")) {
            // "595 842" gives a width of 595 and a height of 842 points. A missing number reads as
            // an empty string and fails the conversion, so a damaged line is dropped and the page
            // size keeps its invalid size.
            const QStringList numbers = unquoted(line.value).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool okW = false, okH = false;
            const double w = numbers.value(0).toDouble(&okW), h = numbers.value(1).toDouble(&okH);
            if (numbers.size() == 2 && okW && okH && w > 0 && h > 0 && w < 1e5 && h < 1e5)
                dimensions.append({description.pageSizes.size(), line.option, QSizeF(w, h)});
        }
    }
    // From the end: the first dimension met for a name is the last one the file gives after the
    // page size at hand.
    QHash<QString, QSizeF> lastAfter;
    qsizetype next = dimensions.size() - 1;
    for (qsizetype i = description.pageSizes.size() - 1; i >= 0; --i) {
        // Takes in the dimensions that stand after page size i. With A4 at index 0, Letter at 1
        // and an A4 dimension in between, sizesBefore is 1: it is passed over at i = 1 and taken
        // at i = 0. The position in next carries over between rounds, so each dimension is visited
        // once.
        for (; next >= 0 && dimensions.at(next).sizesBefore > i; --next)
            if (!lastAfter.contains(dimensions.at(next).keyword))
                lastAfter.insert(dimensions.at(next).keyword, dimensions.at(next).points);
        CCDPpdPageSize &size = description.pageSizes[i];
        // Names are compared with exact letter case here, unlike in pageSizeNamed.
        if (const auto found = lastAfter.constFind(size.keyword); found != lastAfter.constEnd())
            size.points = *found;
    }
    // The nickname only stands in for a missing model, wherever the two lines are in the file.
    if (description.model.isEmpty())
        description.model = nickName;
    return description;
}

std::optional<QString> printerId(const QString &name)
{
    if (ppdProvider())
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    return getPrinterIdFromPrinterName(name);
}

std::optional<CCDPrinterDescription> describe(const QString &queue)
{
    if (queue.isEmpty())
        return std::nullopt;
    // The provider is checked on every call, so installing or removing one takes effect at once.
    const QByteArray ppd = ppdProvider() ? ppdProvider()(queue) : ppdFromServer(queue);
    if (ppd.isEmpty())
        return std::nullopt;
    return parsePpd(ppd, queue);
}

QStringList trayPrinters(const QStringList &names)
{
    QStringList trays;
    // The result holds the names as they were passed in, not the ids. A printer without an id or a
    // readable PPD is left out silently.
    for (const QString &name : names) {
        const std::optional<QString> id = printerId(name);
        if (const std::optional<CCDPrinterDescription> d = id ? describe(*id) : std::nullopt; d && d->isTrayPrinter())
            trays << name;
    }
    return trays;
}

void setPpdProvider(std::function<QByteArray(const QString &)> provider)
{
    ppdProvider() = std::move(provider);
}

bool isEpsonTrayPaper(const CCDPaperFormat *paper)
{
    return paper && paper->directToDisc() && paper->manufacturer() == QLatin1String("Epson (CD Tray)");
}

void setEpsonDirectPrintingPageSetup(CCDPrintInfo &printInfo, const CCDPaperFormat *paper)
{
    if (!isEpsonTrayPaper(paper))
        return;
    const QString printer = printInfo.printerName();
    if (printer.isEmpty())
        return;
    QString paperName;
    QSizeF size;
    // Keyed by the printer's name as the print info gives it, not by its queue id;
    // rememberManualPaper must be given the same name.
    const QVariantMap remembered = QSettings().value(kManualPaperNames).toMap().value(printer).toMap();
    // A remembered entry settles the matter: the driver is not asked, even if the entry's name is
    // empty.
    if (!remembered.isEmpty()) {
        paperName = remembered.value(QStringLiteral("PaperName")).toString();
        size = QSizeF(remembered.value(QStringLiteral("PaperWidth")).toDouble(),
                      remembered.value(QStringLiteral("PaperHeight")).toDouble());
    } else if (const std::optional<QString> id = printerId(printer)) {
        // The description may be missing while the id alone identifies an R800, so each use of it
        // below is guarded.
        const std::optional<CCDPrinterDescription> d = describe(*id);
        // A queue's id is whatever its maker called it: a driver made for the R800 counts too.
        if (id->contains(QLatin1String("R800"), Qt::CaseInsensitive)
            || (d && d->model.contains(QLatin1String("R800"), Qt::CaseInsensitive))) {
            // The search also matches the displayed text, so the keyword found can differ from the
            // label. If the driver lists no such size, the label itself serves as the name.
            const CCDPpdPageSize *manual = d ? d->pageSizeNamed(QStringLiteral("A4 (Manual Feed)")) : nullptr;
            paperName = manual ? manual->keyword : QStringLiteral("A4 (Manual Feed)");
        } else if (const CCDPpdPageSize *tray = d ? d->pageSizeNamed(QStringLiteral("A4 (CD/DVD)")) : nullptr) {
            paperName = tray->keyword;
        }
    }
    // The size is still the invalid default when nothing was remembered, and missing entries read
    // as 0; in both cases the print info keeps its own paper size.
    if (size.width() > 0 && size.height() > 0)
        printInfo.setPaperSize(size);
    if (!paperName.isEmpty())
        printInfo.setPaperName(paperName);
}

void rememberManualPaper(const QString &printer, const QString &paperName, const QSizeF &points)
{
    if (printer.isEmpty())
        return;
    QSettings settings;
    // The whole map is read, changed and written back, so entries of other printers survive. An
    // earlier entry for this printer is replaced.
    QVariantMap all = settings.value(kManualPaperNames).toMap();
    all.insert(printer, QVariantMap{{QStringLiteral("PaperName"), paperName},
                                    {QStringLiteral("PaperWidth"), points.width()},
                                    {QStringLiteral("PaperHeight"), points.height()}});
    settings.setValue(kManualPaperNames, all);
    settings.sync();
}

QStringList trayOptions(const CCDPrintInfo &printInfo, const CCDPaperFormat *paper, const QStringList &chosen)
{
    if (!paper || !paper->directToDisc())
        return {};
    const std::optional<QString> id = printerId(printInfo.printerName());
    const std::optional<CCDPrinterDescription> d = id ? describe(*id) : std::nullopt;
    if (!d)
        return {};
    // The print panel hands over only what differs from the driver's default, but a value equal
    // to it is the default all the same: left alone.
    const auto usersOwn = [&chosen, &d](const QString &option) {
        // Names and values alternate, and the bound ignores a last name without a value. If the
        // default for MediaType is "Plain", a chosen "Plain" is not the user's own and the disc
        // medium replaces it, while a chosen "Glossy" stays. The first occurrence of a name
        // decides.
        for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
            if (chosen.at(i) == option)
                return chosen.at(i + 1) != d->defaults.value(option);
        return false;
    };
    QStringList options;
    // Slot and medium are judged separately: a user's own medium does not keep the tray slot from
    // being set.
    for (const auto &[option, choice] : {std::pair{QStringLiteral("InputSlot"), d->discSlot()},
                                         std::pair{QStringLiteral("MediaType"), d->discMedia()}})
        if (!choice.isEmpty() && !usersOwn(option))
            options << option << choice;
    return options;
}

QStringList jobOptions(const CCDPrintInfo &printInfo, const CCDPaperFormat *paper, const QStringList &chosen)
{
    QStringList options = trayOptions(printInfo, paper, chosen);
    // Added even when there are no tray options, so a named paper is passed on for any printer. A
    // full result could be InputSlot, CDTray, MediaType, CD, PageSize, A4.
    if (!printInfo.paperName().isEmpty())
        options << QStringLiteral("PageSize") << printInfo.paperName();
    return options;
}

} // namespace CCDTrayPrinters
