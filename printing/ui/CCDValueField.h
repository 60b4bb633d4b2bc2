#pragma once

#include <QLineEdit>

class CCNumberFormatter;

// A number field of the print windows: shows its value through a formatter and takes a typed
// text only when the formatter reads it within its limits; a refused text (not a number, out
// of range) brings back the value shown before and sends nothing.
class CCDValueField : public QLineEdit
{
    Q_OBJECT
public:
    // Takes ownership of the formatter.
    CCDValueField(CCNumberFormatter *formatter, QWidget *parent = nullptr);

    double value() const { return m_value; }
    int intValue() const { return qRound(m_value); }
    // Shows a value without sending committed().
    void setValue(double value);
    CCNumberFormatter *formatter() const { return m_formatter; }
    // Reads the text now (as leaving the field does); false when it was refused.
    bool commit();

Q_SIGNALS:
    // A typed value within the limits was taken.
    void committed();

private:
    CCNumberFormatter *m_formatter;
    double m_value = 0;
};

// A whole-number field with limits (an empty maximum: none).
CCDValueField *CCDMakeIntegerField(int minimum, int maximum, QWidget *parent);
