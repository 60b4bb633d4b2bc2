/*
 * Lets the user pick a layout type, a frame count and a spacing, and draws the resulting frames in
 * a small preview. The window holds the working CCCollageFormat; each control's handler writes its
 * one setting there and then calls updateControls(). That call lays the frames out, has the view
 * copy the format and puts the settings back into the controls. The view paints from its own copy,
 * so a change to the window's format stays unseen until updateView() runs. One shared window
 * serves all callers until the application ends.
 */
#include "media/designs/CCCollageGenerator.h"

#include "foundation/FTBundle.h"
#include "platform/ProgramEnd.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

// ---- The preview -----------------------------------------------------------------------------

CCCollageGeneratorView::CCCollageGeneratorView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("collageGeneratorView"));
    // The fixed size holds at once, before the window is laid out or shown, so the controller's
    // constructor can already read 400 x 300 as the layout size.
    setFixedSize(400, 300);
}

void CCCollageGeneratorView::setCollageGeneratorController(CCCollageGeneratorController *controller)
{
    m_controller = controller;
    updateView();
}

void CCCollageGeneratorView::updateView()
{
    // Without a controller the last copied format stays and is painted again.
    if (m_controller)
        m_collageFormat = m_controller->collageFormat();
    update();
}

void CCCollageGeneratorView::drawFormat(QPainter *painter, const CCCollageFormat &format, const QSizeF &size)
{
    painter->save();
    const QRectF bounds(QPointF(0, 0), size);
    painter->fillRect(bounds, Qt::white);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    // Half a unit inward on each side centres the 1-wide pen on whole pixels: 400 x 300 gives a
    // frame from (0.5, 0.5) to (399.5, 299.5), none of it cut off at the edge.
    painter->drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    bool first = true;
    for (const CCCollageElementFormat &element : format.elementArray()) {
        painter->save();
        // From here the frame's top left corner is the origin, so the path below is asked for at
        // (0, 0). The inner save and restore keep one frame's move and turn from adding to the
        // next one's.
        painter->translate(element.x(), element.y());
        if (element.angle() != 0) {
            // Turns about the frame's centre: the origin goes to the centre, turns, and goes back.
            // A 100 x 50 frame moves by (50, 25) and then by (-50, -25). QPainter takes degrees,
            // so an angle of pi/2 becomes 90.
            painter->translate(element.width() / 2.0, element.height() / 2.0);
            painter->rotate(element.angle() * 180.0 / 3.14159265358979323846);
            painter->translate(-element.width() / 2.0, -element.height() / 2.0);
        }
        QPainterPath path = element.elementSurfacePathForRect(QRectF(0, 0, element.width(), element.height()), 1.0);
        // With the odd-even rule an area the path encloses twice stays unfilled, so an inner loop
        // shows as a hole.
        path.setFillRule(Qt::OddEvenFill);
        // The outline goes first, so the fill then covers the inner half of its width.
        painter->strokePath(path, QPen(Qt::black, 1));
        painter->fillPath(path, first ? Qt::red : Qt::blue);
        painter->restore();
        first = false;
    }
    painter->restore();
}

void CCCollageGeneratorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawFormat(&painter, m_collageFormat, size());
}

// ---- The window ------------------------------------------------------------------------------

namespace {

// The QPointer turns null by itself when the window is deleted, so the next request builds a new
// window instead of returning a dangling pointer.
QPointer<CCCollageGeneratorController> &sharedGenerator()
{
    static QPointer<CCCollageGeneratorController> shared;
    return shared;
}

// The window has no parent: it goes before the application does.
void releaseCollageGenerator()
{
    // If the window is already gone the pointer is null, and the delete does nothing.
    delete sharedGenerator().data();
}

} // namespace

CCCollageGeneratorController *CCCollageGeneratorController::sharedCollageGeneratorController()
{
    if (!sharedGenerator()) {
        sharedGenerator() = new CCCollageGeneratorController;
        ProgramEnd::atApplicationEnd(releaseCollageGenerator);
    }
    return sharedGenerator();
}

CCCollageGeneratorController::CCCollageGeneratorController() : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("CollageGenerator"));
    setWindowTitle(FTLocalizedString("Collage Generator", "vosk"));

    m_collageTypeLabel = new QLabel(FTLocalizedString("Type:", "vosk"), this);
    m_collageTypePopup = new QComboBox(this);
    m_collageTypePopup->setObjectName(QStringLiteral("collageTypePopup"));
    m_collageElementCountLabel = new QLabel(FTLocalizedString("Pictures:", "vosk"), this);
    m_collageElementCountSlider = new QSlider(Qt::Horizontal, this);
    m_collageElementCountSlider->setObjectName(QStringLiteral("collageElementCountSlider"));
    m_collageElementCountSlider->setRange(1, 40);
    m_collageGridSpacingLabel = new QLabel(FTLocalizedString("Spacing:", "vosk"), this);
    m_collageGridSpacingSlider = new QSlider(Qt::Horizontal, this);
    m_collageGridSpacingSlider->setObjectName(QStringLiteral("collageGridSpacingSlider"));
    // Slider positions are whole numbers, so 0 to 200 stands for a spacing of 0 to 20.
    m_collageGridSpacingSlider->setRange(0, 20 * kSpacingSteps);
    m_collageScrambleButton = new QPushButton(FTLocalizedString("Scramble", "vosk"), this);
    m_collageScrambleButton->setObjectName(QStringLiteral("collageScrambleButton"));
    m_collageGeneratorView = new CCCollageGeneratorView(this);
    m_btnCancel = new QPushButton(FTLocalizedString("Cancel", "cc"), this);
    m_btnCancel->setObjectName(QStringLiteral("cancelButton"));
    m_btnOk = new QPushButton(FTLocalizedString("OK", "cc"), this);
    m_btnOk->setObjectName(QStringLiteral("okButton"));
    m_btnOk->setDefault(true);

    auto *form = new QFormLayout;
    form->addRow(m_collageTypeLabel, m_collageTypePopup);
    form->addRow(m_collageElementCountLabel, m_collageElementCountSlider);
    form->addRow(m_collageGridSpacingLabel, m_collageGridSpacingSlider);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_collageScrambleButton);
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnOk);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_collageGeneratorView, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);

    // Wake-up: the seven layout types, and a grid of four frames the size of the preview.
    fillColageTypePopup();
    m_collageFormat.setType(CCCollageFormat::Grid);
    m_collageFormat.setElementCount(4);
    m_collageFormat.setGridSpacing(0);
    m_collageFormat.setSize(m_collageGeneratorView->size());
    m_collageFormat.rearrangeElements();
    // The view copies the format at once, so the frames are laid out before this call.
    m_collageGeneratorView->setCollageGeneratorController(this);
    updateControls();

    // The signals are connected only after the first updateControls(), so setting up the controls
    // does not run the handlers.
    connect(m_collageTypePopup, &QComboBox::activated, this, [this] { collageTypePopup(); });
    connect(m_collageElementCountSlider, &QSlider::valueChanged, this, [this] { collageElementCountSlider(); });
    connect(m_collageGridSpacingSlider, &QSlider::valueChanged, this, [this] { collageGridSpacingSlider(); });
    // Scramble changes no setting: updateControls() lays the frames out anew on every call.
    connect(m_collageScrambleButton, &QPushButton::clicked, this, [this] { updateControls(); });
    // The arrangement is a preview: both buttons only close the window.
    connect(m_btnOk, &QPushButton::clicked, this, &QWidget::close);
    // Closing only hides the window, as delete-on-close is not set; the format and the controls
    // keep their values for the next showWindow().
    connect(m_btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void CCCollageGeneratorController::showWindow()
{
    show();
    raise();
    activateWindow();
}

void CCCollageGeneratorController::fillColageTypePopup()
{
    m_collageTypePopup->clear();
    // Each item carries its type number as data, so the handler and updateControls() go by the
    // type and not by the row.
    for (int type = 0; type < CCCollageFormat::kTypeCount; ++type)
        m_collageTypePopup->addItem(FTLocalizedString(CCCollageFormat::typeTitle(type), "vosk"), type);
}

void CCCollageGeneratorController::updateControls()
{
    // Drops a call that arrives while an update is running, so the frames are not laid out again
    // halfway through.
    if (m_updating)
        return;
    m_updating = true;
    m_collageFormat.rearrangeElements();
    m_collageGeneratorView->updateView();
    {
        // A slider sends valueChanged for a value set by code too; blocked, it cannot call its
        // handler from here.
        const QSignalBlocker blockType(m_collageTypePopup), blockCount(m_collageElementCountSlider),
            blockSpacing(m_collageGridSpacingSlider);
        m_collageTypePopup->setCurrentIndex(m_collageTypePopup->findData(m_collageFormat.type()));
        m_collageElementCountSlider->setValue(int(m_collageFormat.elementCount()));
        // Rounding takes the float product back to the slider step: a spacing of 2.5 gives 25.
        m_collageGridSpacingSlider->setValue(qRound(m_collageFormat.gridSpacing() * kSpacingSteps));
    }
    m_updating = false;
}

void CCCollageGeneratorController::collageTypePopup()
{
    m_collageFormat.setType(m_collageTypePopup->currentData().toInt());
    updateControls();
}

void CCCollageGeneratorController::collageElementCountSlider()
{
    // The clamp keeps a negative value from wrapping to a huge unsigned count.
    m_collageFormat.setElementCount(unsigned(std::max(0, m_collageElementCountSlider->value())));
    updateControls();
}

void CCCollageGeneratorController::collageGridSpacingSlider()
{
    // The cast makes this a float division: position 25 gives 2.5, where whole numbers would give
    // 2.
    m_collageFormat.setGridSpacing(float(m_collageGridSpacingSlider->value()) / kSpacingSteps);
    updateControls();
}
