#pragma once

#include "media/designs/CCCollageFormat.h"

#include <QPointer>
#include <QWidget>

class CCCollageGeneratorController;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

// The preview of the collage generator: the format's frames on white, outlined black, the first
// filled red and the others blue.
class CCCollageGeneratorView : public QWidget
{
    Q_OBJECT
public:
    explicit CCCollageGeneratorView(QWidget *parent = nullptr);
    void setCollageGeneratorController(CCCollageGeneratorController *controller);
    // Takes the controller's format again and redraws.
    void updateView();
    const CCCollageFormat &collageFormat() const { return m_collageFormat; }

    // Draws `format` as the preview does into a painter over (0, 0, size).
    static void drawFormat(QPainter *painter, const CCCollageFormat &format, const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<CCCollageGeneratorController> m_controller;
    CCCollageFormat m_collageFormat;
};

// The collage generator: a floating window (one per run) in which the user picks a layout type,
// the number of frames and the spacing and watches the arrangement; "Scramble" lays the frames
// out again (a new pile). Both buttons only close the window: the arrangement is a preview.
class CCCollageGeneratorController : public QWidget
{
    Q_OBJECT
public:
    static CCCollageGeneratorController *sharedCollageGeneratorController();
    // Shows the window (again with the last settings), in front.
    void showWindow();

    const CCCollageFormat &collageFormat() const { return m_collageFormat; }
    void updateControls();

    QComboBox *typePopup() const { return m_collageTypePopup; }
    QSlider *elementCountSlider() const { return m_collageElementCountSlider; }
    QSlider *gridSpacingSlider() const { return m_collageGridSpacingSlider; }
    QPushButton *scrambleButton() const { return m_collageScrambleButton; }
    QPushButton *okButton() const { return m_btnOk; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    CCCollageGeneratorView *generatorView() const { return m_collageGeneratorView; }

    // The spacing slider moves in tenths of a point.
    static constexpr int kSpacingSteps = 10;

private:
    CCCollageGeneratorController();
    void fillColageTypePopup();
    void collageTypePopup();
    void collageElementCountSlider();
    void collageGridSpacingSlider();

    QLabel *m_collageTypeLabel = nullptr;
    QComboBox *m_collageTypePopup = nullptr;
    QLabel *m_collageElementCountLabel = nullptr;
    QSlider *m_collageElementCountSlider = nullptr;
    QLabel *m_collageGridSpacingLabel = nullptr;
    QSlider *m_collageGridSpacingSlider = nullptr;
    QPushButton *m_collageScrambleButton = nullptr;
    CCCollageGeneratorView *m_collageGeneratorView = nullptr;
    CCCollageFormat m_collageFormat;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
    bool m_updating = false;
};
