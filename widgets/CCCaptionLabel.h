#pragma once

#include <QLabel>

// A label of one line of plain text (a caption or a field's name), as the sheets have by the
// dozen. QLabel measures its text three times over for its size hints (the natural size, the
// height of one line, the width of its widest word); for one line of plain text all three come
// to the same size, which this label measures once, when the text, font, style or margins change.
// Anything else (rich text, wrapping, a margin, indent or frame, a buddy's mnemonic, a picture)
// is measured by QLabel as before.
class CCCaptionLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    bool isOneLine() const;

    mutable QString m_measured; // the text measured
    mutable QSize m_size;       // its size, contents margins included
};
