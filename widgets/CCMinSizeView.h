#pragma once

#include <QPointer>
#include <QWidget>

// A panel that never gets smaller than 80 × 50 and keeps its two boxes (controls and pop-ups)
// centred at nine tenths of its size, between 120 × 50 and 250 × 200.
class CCMinSizeView : public QWidget
{
    Q_OBJECT

public:
    explicit CCMinSizeView(QWidget *parent = nullptr);

    static QColor panelBackground() { return QColor(214, 221, 229); }
    static QColor separatorColor() { return QColor(142, 142, 142); }

    void setFrame(const QRect &frame);
    void setFrameSize(const QSize &size);
    // The size of the boxes for a requested size.
    static QSize boxSize(const QSize &requested);

    void setConrolsBox(QWidget *box) { m_controlsBox = box; }
    void setPopupsBox(QWidget *box) { m_popupsBox = box; }
    void setDrawSeparator(bool flag) { m_drawSeparator = flag; update(); }
    void setDrawBackground(bool flag) { m_drawBackground = flag; update(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBoxes();

    int m_width = 0;
    int m_height = 0;
    QPointer<QWidget> m_controlsBox;
    QPointer<QWidget> m_popupsBox;
    bool m_drawSeparator = false;
    bool m_drawBackground = false;
    bool m_settingSize = false;
};
