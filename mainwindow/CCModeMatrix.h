#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QWidget>

class QMenu;

// One segment of a mode matrix: a painted button whose tag chooses its segment (0 left,
// 1 middle, 2 right), drawn normal or on, with or without the mouse down; it can show a bind
// mark while its tool is locked for repeated use, and can always report the off state (so it
// acts as a push button).
class CCModeCell : public QAbstractButton
{
    Q_OBJECT
public:
    // `glyph` names the picture drawn on the segment ("arrow", "box", "circle", "line",
    // "zoom_in", "zoom_out", "import_icon", "gallery_icon", "clipart_icon" ...).
    CCModeCell(int tag, const QString &glyph, QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    QString glyph() const { return m_glyph; }
    bool bindToolMode() const { return m_bindToolMode; }
    void setBindToolMode(bool bind);
    bool stateAlwaysOff() const { return m_stateAlwaysOff; }
    void setStateAlwaysOff(bool off);
    // The state the cell reports: off when it always is, otherwise its checked state.
    bool state() const { return !m_stateAlwaysOff && isChecked(); }
    // The background picture's index: tag x 4 + 2 when on + 1 when pressed.
    int backgroundIndex() const;
    // The picture's name for an index ("left_normal" ... "right_s2b_mouse"); empty beyond.
    static QString backgroundName(int index);
    QVariant representedObject() const { return m_represented; }
    void setRepresentedObject(const QVariant &value) { m_represented = value; }

    QSize sizeHint() const override { return QSize(33, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_tag;
    QString m_glyph;
    bool m_bindToolMode = false;
    bool m_stateAlwaysOff = false;
    QVariant m_represented;
};

// A row of cells sharing one button group. Radio matrices keep one cell on; highlight
// matrices act as push buttons.
class CCModeMatrix : public QWidget
{
    Q_OBJECT
public:
    explicit CCModeMatrix(bool radio, QWidget *parent = nullptr);

    CCModeCell *addCell(int tag, const QString &glyph, const QString &toolTip, const QVariant &represented = {});
    QList<CCModeCell *> cells() const { return m_cells; }
    CCModeCell *cellAt(int column) const { return m_cells.value(column); }
    CCModeCell *selectedCell() const;
    void selectCell(CCModeCell *cell);
    void deselectAllCells();
    QButtonGroup *group() const { return m_group; }

    // The menu form of the matrix in a toolbar's overflow and a menu: built by the owner.
    virtual QMenu *menu(QWidget * /*parent*/) const { return nullptr; }

Q_SIGNALS:
    // A cell was chosen (clicked) and double-clicked.
    void cellClicked(CCModeCell *cell);
    void cellDoubleClicked(CCModeCell *cell);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QButtonGroup *m_group;
    QList<CCModeCell *> m_cells;
    bool m_afterDoubleClick = false;
};
