/*
 * Lets the user pick a kind of random background and redraw it until one pleases. Changing the
 * kind or pressing Regenerate leads to regenerate(), which keeps a full-size picture in m_image
 * and shows a scaled copy. Accepting only closes the dialog; the caller then reads m_image through
 * outputImage().
 */
#include "media/effects/CIFGeneratorDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

CIFGeneratorDialog::CIFGeneratorDialog(const QSize &size, QWidget *parent)
    : QDialog(parent)
    , m_size(size)
{
    setObjectName(QStringLiteral("CIFGeneratorDialog"));
    setWindowTitle(tr("Generate Random"));
    setModal(true);

    m_pattern = new QComboBox(this);
    m_pattern->setObjectName(QStringLiteral("pattern"));
    // The order must match CIFEffects::Pattern, because pattern() casts the index straight to the
    // enum.
    m_pattern->addItems({tr("Gradient"), tr("Noise"), tr("Stripes"), tr("Tiles")});
    m_pattern->setCurrentIndex(QRandomGenerator::global()->bounded(CIFEffects::kPatternCount));
    // Connected after the first index is set: regenerate() uses m_preview, which doesn't exist yet
    // at this point.
    connect(m_pattern, &QComboBox::currentIndexChanged, this, &CIFGeneratorDialog::regenerate);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setFixedSize(240, 240);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The action role emits neither accepted nor rejected, so the dialog stays open.
    QPushButton *again = buttons->addButton(tr("Regenerate"), QDialogButtonBox::ActionRole);
    again->setObjectName(QStringLiteral("regenerate"));
    connect(again, &QPushButton::clicked, this, &CIFGeneratorDialog::regenerate);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(tr("Kind:"), m_pattern);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
    regenerate();
}

CIFEffects::Pattern CIFGeneratorDialog::pattern() const
{
    return CIFEffects::Pattern(m_pattern->currentIndex());
}

void CIFGeneratorDialog::regenerate()
{
    // The seed isn't kept, so m_image is the only copy of the picture shown.
    m_image = CIFEffects::generate(pattern(), m_size, QRandomGenerator::global()->generate());
    m_preview->setPixmap(QPixmap::fromImage(m_image.scaled(m_preview->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation)));
}
