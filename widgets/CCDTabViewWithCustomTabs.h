#pragma once

#include <QPointer>
#include <QTabWidget>

#include <QLabel>

// A tab view that shows its own strip of tab buttons (any widget, usually a row of checkable
// buttons: the "matrix") centred over the tab frame, in place of the platform's tabs. The owner
// switches pages when a button is chosen.
class CCDTabViewWithCustomTabs : public QTabWidget
{
    Q_OBJECT

public:
    explicit CCDTabViewWithCustomTabs(QWidget *parent = nullptr);

    QWidget *customTabs() const { return m_customTabs; }
    // Puts the strip in (once): at (15, 10), then centred whenever the view is resized.
    void setCustomTabs(QWidget *matrix);
    void setTitleField(QLabel *field) { m_titleField = field; }

    // The pages' rectangle: below the strip, inside the frame.
    QRect contentRect() const;
    // Where the strip goes in a view of the given width.
    static QPoint customTabsOrigin(int viewWidth, int matrixWidth);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void tabInserted(int index) override;

private:
    void relayout();

    QPointer<QWidget> m_customTabs;
    QPointer<QLabel> m_titleField;
    bool m_alreadyInitialized = false;
};
