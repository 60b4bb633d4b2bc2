// The file field.

#include "model/CFTFileField.h"

#include "foundation/CDDArchive.h"
#include "foundation/FTBundle.h"

#include <QFileInfo>

CFTFileField::CFTFileField(const CFTComponent *tmpl) : CFTIteratedText(tmpl) {}

void CFTFileField::setFTOpenFileDataOptions(const FTOpenFileDataOptions &options)
{
    // Equal options leave the label and the expansion state alone, so setting the same options
    // again causes no new work.
    if (options == mOptions)
        return;
    mOptions = options;
    setLabelOutdated();
    setNeedAutoExpand(true);
}

// Replaces the values without touching the content shown; the new list takes effect at the next
// SetValue.
void CFTFileField::setDataArray(const QStringList &values)
{
    if (values != mDataArray)
        mDataArray = values;
}

void CFTFileField::SetValue(int value)
{
    // The base call comes first because mValueIndex, which picks the text, is read right after it.
    // No values or a negative index gives empty content.
    CFTIteratedText::SetValue(value);
    if (mDataArray.isEmpty() || mValueIndex < 0) {
        setContentString(QString());
        return;
    }
    // The values repeat when they run out: with three values, index 4 shows the one at position 1.
    setContentString(mDataArray.at(mValueIndex % mDataArray.size()));
}

QString CFTFileField::makeLabel() const
{
    const QString &file = mOptions.file();
    if (file.isNull())
        return FTLocalizedString("File Data", "cc");
    const QString name = QFileInfo(file).fileName();
    // A path that ends in a slash has no file name part, so the whole path becomes the label.
    if (name.isEmpty())
        return file;
    // Column 0 stands for whole lines. Column 3 of names.csv gives "names.csv Col 3" in an
    // untranslated interface.
    const QString part = mOptions.column() == 0
        ? FTLocalizedString("Each line", "cc")
        : FTLocalizedString("Col", "cc") + QStringLiteral(" %1").arg(mOptions.column());
    return name + QLatin1Char(' ') + part;
}

bool CFTFileField::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    CFTText::Serialize(archive, list);
    if (archive.storing) {
        archive.SetData(key_Version, "2");
        QVariantList values;
        for (const QString &v : mDataArray)
            values << v;
        archive.SetData(key_DataArray, values);
        archive.SetData(key_FileName, mOptions.file());
        archive.SetData(key_Delimiter, mOptions.delimiter());
        archive.SetData(key_NumberField, mOptions.column());
        archive.SetData(key_Encoding, mOptions.encoding());
        archive.SetData(key_SkipFirstRow, mOptions.skipFirstRow());
        return true;
    }
    QVariantList stored;
    QStringList values;
    if (archive.GetData(key_DataArray, &stored))
        for (const QVariant &v : stored)
            values << v.toString();
    setDataArray(values);
    QString file, delimiter, version;
    // Records not marked as version "2" keep these defaults for delimiter, encoding and the
    // skipped row, even if such keys are present.
    unsigned column = 0, encoding = FTOpenFileDataOptions::kUTF8;
    bool skip = false;
    archive.GetData(key_FileName, &file);
    archive.GetData(key_NumberField, &column);
    if (archive.GetData(key_Version, &version) && version == QLatin1String("2")) {
        archive.GetData(key_Delimiter, &delimiter);
        archive.GetData(key_Encoding, &encoding);
        archive.GetData(key_SkipFirstRow, &skip);
    }
    setFTOpenFileDataOptions(FTOpenFileDataOptions(file, delimiter, column, encoding, skip));
    // Needed as well as the call above, which returns early when the options read equal the
    // current ones.
    setLabelOutdated();
    return true;
}
