#pragma once

#include "foundation/CDDImage.h"

#include <QFrame>
#include <QVariant>

class QMimeData;

// A picture well: shows a picture, takes one dropped on it, and may be "on" (a frame in the
// focus-ring colour marks the chosen picture: the mask well shows a custom mask that way).
// Bound by "value" (a CDDImageRef) when it edits a key directly (the fill picture); otherwise
// its owner listens to `activated`. A click on a well that holds a picture activates it too.
class IImageView : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueEdited)
public:
    explicit IImageView(QWidget *parent = nullptr);

    QVariant value() const;
    void setValue(const QVariant &value);
    CDDImageRef image() const { return m_image; }
    void setImage(const CDDImageRef &image);

    bool isOn() const { return m_on; }
    void setOn(bool on);

    // The picture a drop carries (see docs/inspector.md); null when none.
    static CDDImageRef imageFromMimeData(const QMimeData *data);

Q_SIGNALS:
    // The user dropped or chose a picture: bound wells write it.
    void valueEdited();
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    CDDImageRef m_image;
    bool m_on = false;
};
