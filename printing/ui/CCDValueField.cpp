/*
 * Keeps a number and its formatted text in step. setValue writes both from code, while commit, run
 * when editing finishes, parses typed text and either takes it or restores the old value.
 */
#include "printing/ui/CCDValueField.h"

#include "widgets/CCNumberFormatter.h"

#include <QtMath>

CCDValueField::CCDValueField(CCNumberFormatter *formatter, QWidget *parent)
    : QLineEdit(parent)
    , m_formatter(formatter)
{
    m_formatter->setParent(this);
    connect(this, &QLineEdit::editingFinished, this, &CCDValueField::commit);
    connect(m_formatter, &CCNumberFormatter::formatChanged, this, [this] { setValue(m_value); });
}

void CCDValueField::setValue(double value)
{
    m_value = value;
    setText(m_formatter->stringForObjectValue(value));
    setModified(false);
}

bool CCDValueField::commit()
{
    // Untouched text is not parsed, so digits hidden by the format survive: 12.34 shown as "12"
    // stays 12.34.
    if (!isModified())
        return true;
    setModified(false);
    QVariant parsed;
    if (!m_formatter->getObjectValue(&parsed, text())) {
        setValue(m_value);
        return false;
    }
    m_value = parsed.toDouble();
    setText(m_formatter->stringForObjectValue(m_value));
    Q_EMIT committed();
    return true;
}

CCDValueField *CCDMakeIntegerField(int minimum, int maximum, QWidget *parent)
{
    CCNumberFormatter *formatter = CCNumberFormatter::formatterWithFormat(QStringLiteral("0"));
    formatter->setMinimum(minimum);
    // A maximum of zero or less sets no upper limit.
    if (maximum > 0)
        formatter->setMaximum(maximum);
    auto *field = new CCDValueField(formatter, parent);
    field->setValue(minimum);
    return field;
}
