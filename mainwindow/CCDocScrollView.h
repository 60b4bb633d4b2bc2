#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

class CCDocView;
class CCInternetView;
class CCMainWindowController;
class QComboBox;
class QMenu;

// A ruler along the top or the left of the canvas, in the user's measurement unit, counting
// from the page's top-left corner.
class CCDocRulerView : public QWidget
{
    Q_OBJECT
public:
    CCDocRulerView(Qt::Orientation orientation, QWidget *parent = nullptr);
    // Where the page's zero lies along the ruler (ruler pixels) and window units per point.
    void setOrigin(double zero, double zoom);
    double origin() const { return m_zero; }
    void setUnit(int unit);
    int unit() const { return m_unit; }
    // The edges and middle of dragged objects echoed as lines across the ruler (ruler pixels).
    void setEchoLines(const QList<double> &lines);
    QList<double> echoLines() const { return m_echo; }
    static constexpr int kThickness = 17;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    double m_zero = 0;
    double m_zoom = 1;
    int m_unit = 0;
    QList<double> m_echo;
};

// The unit's short name in the corner where the rulers meet.
class CCUnitsView : public QWidget
{
    Q_OBJECT
public:
    explicit CCUnitsView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The layer switch: two tabs, foreground and background. A press on the tab already shown,
// or within 2 units of the left edge or 7 of the right, does nothing.
class BackgoundForegroundButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit BackgoundForegroundButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(64, 15); }
    // Whether a press at x toggles the switch.
    bool pressToggles(double x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// The grab handle of the source panel's divider, left of the horizontal scroller.
class CCVerticalSplitHandler : public QWidget
{
    Q_OBJECT
public:
    explicit CCVerticalSplitHandler(QWidget *parent = nullptr);

Q_SIGNALS:
    void dragged(int dx);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int m_lastX = 0;
};

// The scroll view of the canvas with the window's small controls: the zoom pop-up beside the
// horizontal scroller, the split handle, layer switch and front/back pop-up at its left, the
// rulers and their unit in the viewport margins, and the web-address strip below the content.
class CCRulerView;

class CCDocScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit CCDocScrollView(QWidget *parent = nullptr);

    void setWindowController(CCMainWindowController *controller);
    CCDocView *docView() const;

    QToolButton *zoomPopUpButton() const { return m_zoomPopUp; }
    QMenu *zoomMenu() const { return m_zoomMenu; }
    QComboBox *sidePopUp() const { return m_side; }
    BackgoundForegroundButton *layerSwitch() const { return m_layer; }
    CCVerticalSplitHandler *splitHandler() const { return m_split; }
    CCDocRulerView *horizontalRuler() const { return m_hRuler; }
    CCDocRulerView *verticalRuler() const { return m_vRuler; }
    CCUnitsView *unitsView() const { return m_units; }
    CCInternetView *internetView();

    bool rulersVisible() const { return m_rulersVisible; }
    void setRulersVisible(bool visible);
    void setShowGoogleImageSearchWarningPanel(bool show);
    bool isInternetViewShown() const;

    // Ctrl with the wheel zooms a step per notch (a touchpad's small turns add up), over the
    // canvas and around it; answers false for a turn without Ctrl, which scrolls.
    bool zoomByWheel(QWheelEvent *event);

    // Re-titles the zoom pop-up from the canvas ("0%" without one).
    void zoomChanged();
    // Re-reads the side and layer of the window.
    void updateSideAndLayer();
    // Lays the controls out.
    void tile();

    // While a text is edited on the canvas, that text's own ruler (its tab stops and indents,
    // dragged, and the tab menu of a right click) stands over the horizontal ruler; with no
    // editor the canvas's ruler shows again.
    void setTextRulerClient(QWidget *editor);
    CCRulerView *textRuler() const { return m_textRuler; }

Q_SIGNALS:
    // The content area changed size.
    void contentResized();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPointer<CCMainWindowController> m_controller;
    // Turns of the wheel with Ctrl not yet made into zoom steps (eighths of a degree).
    int m_wheelZoom = 0;
    QToolButton *m_zoomPopUp;
    QMenu *m_zoomMenu;
    QComboBox *m_side;
    BackgoundForegroundButton *m_layer;
    CCVerticalSplitHandler *m_split;
    CCDocRulerView *m_hRuler;
    CCDocRulerView *m_vRuler;
    CCUnitsView *m_units;
    CCInternetView *m_internet = nullptr;
    CCRulerView *m_textRuler = nullptr;
    QPointer<QWidget> m_textEditor;
    bool m_internetShown = false;
    bool m_rulersVisible = true;
};
