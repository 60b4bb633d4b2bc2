// The archive's readers and writers of the model's value wrappers: strings, colours, pens and
// the kinds of design elements.
#include "foundation/CDDArchive.h"

#include "foundation/CDDArchive_p.h"
#include "foundation/CDDColor.h"
#include "foundation/CDDPen.h"
#include "foundation/CDDString.h"

#include <cmath>
#include <limits>

CDDArchive::CDDArchive(bool storing, ::packageType type, const CDDString &path)
    : CDDArchive(storing, type, path.getData())
{
}

void CDDArchive::SetArchivePath(const CDDString &path)
{
    m_archivePath = path.getData();
}

void CDDArchive::SetData(const char *key, const CDDString &value) const
{
    // A nil string stores nothing under the key.
    if (!value.isNil())
        store(key, value.getData());
}

bool CDDArchive::GetData(const char *key, CDDString *value) const
{
    // The text is read into a local first, so a failed read leaves the caller's string, and any
    // default in it, untouched.
    QString text;
    if (!value || !stringValue(key, &text))
        return false;
    value->setData(text);
    return true;
}

void CDDArchive::SetData(const char *key, const CDDColor &color) const
{
    SetData(key, color.getData());
}

bool CDDArchive::GetData(const char *key, CDDColor *color) const
{
    QColor c;
    if (!color || !GetData(key, &c))
        return false;
    color->setData(c);
    return true;
}

void CDDArchive::SetData(const char *key, const CDDPen &pen) const
{
    // Width with two decimals, a comma, then the style: width 1.5 and style 2 give "1.50,2".
    // QString::number writes a decimal point whatever the locale, so the comma stays free as the
    // separator.
    store(key, QStringLiteral("%1,%2").arg(QString::number(pen.width, 'f', 2)).arg(pen.style));
}

bool CDDArchive::GetData(const char *key, CDDPen *pen) const
{
    QString text;
    if (!pen || !stringValue(key, &text))
        return false;
    // split returns at least one part even for empty text, so at(0) exists. A width without a
    // style is accepted and gives style 0.
    const QStringList parts = text.split(QLatin1Char(','));
    double width = 0;
    if (!FTArchiveFormat::parseDouble(parts.at(0), &width) || std::fabs(width) > double(std::numeric_limits<float>::max()))
        return false;
    int style = 0;
    if (parts.size() >= 2) {
        bool ok = false;
        // A style that is present but no integer rejects the whole pen, before either field is
        // written.
        style = parts.at(1).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    // Narrowing to float is why a width beyond float's range was refused above.
    pen->width = double(float(width));
    pen->style = style;
    return true;
}

void CDDArchive::SetDocumentType(documentType type) const
{
    const QString key = documentSerializationKeyBydocumentType(type);
    if (!key.isNull())
        store(key_DocumentType, key);
}

bool CDDArchive::GetDocumentType(documentType *type) const
{
    QString text;
    if (!type || !stringValue(key_DocumentType, &text))
        return false;
    // An answer of kDocTypeNone counts as a failed read and leaves *type unchanged.
    const documentType found = documentTypeBydocumentSerializationKey(text);
    if (found == kDocTypeNone)
        return false;
    *type = found;
    return true;
}
