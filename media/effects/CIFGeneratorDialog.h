#pragma once

#include "media/effects/CIFEffects.h"

#include <QDialog>
#include <QImage>
#include <QSize>

class QComboBox;
class QLabel;

// The generator of random backgrounds: a kind (gradient, noise, stripes, tiles), a preview and
// Regenerate, which draws a new one of the kind. Accepting gives the picture shown.
class CIFGeneratorDialog : public QDialog
{
    Q_OBJECT
public:
    CIFGeneratorDialog(const QSize &size, QWidget *parent = nullptr);

    QImage outputImage() const { return m_image; }
    CIFEffects::Pattern pattern() const;

    void regenerate();

private:
    QSize m_size;
    QImage m_image;
    QComboBox *m_pattern = nullptr;
    QLabel *m_preview = nullptr;
};
