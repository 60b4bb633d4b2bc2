#pragma once

#include <QPushButton>

class HUDButton;
class QPainter;

// Draws a HUDButton: a push button from the three-part pictures "HUDButtonLeft/Fill/Right" +
// "N" (or "P" while pressed), a check box from "HUDCheckbox" + "On"/"Off" + "N"/"P".
class HUDButtonCell
{
public:
    // The picture names for the present state.
    static QString partImage(const char *part, bool pressed);
    static QString checkboxImage(bool on, bool pressed);

    void drawWithFrame(QPainter &painter, const QRectF &frame, const HUDButton &button) const;
    void drawImage(QPainter &painter, const QRectF &frame, const HUDButton &button) const;
    // Where the title of a push button goes: up 1 point, inset 8 across and 2 up and down.
    static QRectF titleRect(const QRectF &frame);
};

// A dark heads-up-display button (or check box) with a white title, for panels over pictures.
class HUDButton : public QPushButton
{
    Q_OBJECT

public:
    enum Kind { PushButton, CheckBox };

    explicit HUDButton(const QString &title = QString(), QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // A check box shows its state (checkable) and draws its picture left of the title.
    void setKind(Kind kind);

    void setTitle(const QString &title);
    // Enabling or disabling turns the title white or grey (198/255), keeping its font.
    void setEnabled(bool enabled);
    QColor titleColor() const;

    const HUDButtonCell &cell() const { return m_cell; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateAttributedTitle();

    HUDButtonCell m_cell;
    Kind m_kind = PushButton;
};
