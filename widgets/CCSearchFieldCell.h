#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

class CCSearchField;
class QAction;
class QMenu;
class QPainter;

// The look and state of a CCSearchField: the rounded field drawn from pictures, the mode menu
// behind the magnifier (search the collection or the internet), the placeholder that names the
// mode, the progress bar painted into the field while a search runs, and the stop button.
class CCSearchFieldCell : public QObject
{
    Q_OBJECT

public:
    enum Action { SearchText, SearchInternet };

    // Width of each cap and height of every piece of the field, in points.
    static constexpr double kCapWidth = 24;
    static constexpr double kHeight = 21;
    // The stop button takes the last 18 points of the field.
    static constexpr double kStopWidth = 18;

    explicit CCSearchFieldCell(CCSearchField *field);
    ~CCSearchFieldCell() override;

    // Mode menu.
    QMenu *menu() const { return m_menu; }
    void switchToCollection(QAction *item);
    void switchToInternet(QAction *item);
    Action action() const { return m_action; }
    void setSimpleMode();
    bool hasSimpleMode() const { return m_simpleMode; }
    // Pops the mode menu up at a point of the field.
    void popupSearchMenu(const QPointF &pointInField);

    // Progress of a running search; setting the maximum ends it (the position goes back to the minimum).
    double minValue() const { return m_minValue; }
    void setMinValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    double doubleValue() const { return m_value; }
    void setDoubleValue(double value);
    bool isSearching() const { return m_value > m_minValue; }

    bool drawsProgress() const { return m_drawProgress; }
    void setDrawProgress(bool flag) { m_drawProgress = flag; }
    bool clearButtonPressed() const { return m_clearButtonPressed; }
    void setClearButtonPressed(bool flag) { m_clearButtonPressed = flag; }
    void setLength(int length) { m_length = length; }
    bool drawsFocusRing() const { return m_drawsFocusRing; }
    void setDrawsFocusRing(bool flag) { m_drawsFocusRing = flag; }
    bool hasDrawnFocusRing() const { return m_haveFocusRing; }
    QString emptyString() const { return m_emptyString; }
    void setEmptyString(const QString &placeholder);

    // Where the text goes inside a frame: after the left cap, before the right cap (and before
    // the stop button while a search runs).
    QRectF textRectForFrame(const QRectF &frame) const;

    // How wide the progress-coloured left cap, middle and right cap are drawn in a field of
    // the given width (0 for a piece not drawn).
    struct ProgressPieces {
        double left = 0, middle = 0, right = 0;
    };
    ProgressPieces progressPieces(double width) const;

    // Names of the pictures drawn for the present state.
    QString leftCapImage() const;
    QString rightCapImage(bool progressColour) const;

    // Draws the field's focus ring, background, progress and placeholder into `frame`.
    void draw(QPainter &painter, const QRectF &frame, bool focused, bool showPlaceholder);

private:
    void changeMode(QAction *item, Action action);

    CCSearchField *m_field;
    QMenu *m_menu; // child of the field
    QAction *m_collection = nullptr;
    QAction *m_internet = nullptr;
    Action m_action = SearchText;
    bool m_actionSet = false;
    bool m_drawsFocusRing = true;
    bool m_clearButtonPressed = false;
    bool m_drawProgress = true;
    double m_maxValue = 100;
    double m_minValue = 0;
    double m_value = 0;
    QString m_emptyString;
    int m_length = 0;
    bool m_haveFocusRing = false;
    bool m_simpleMode = false;
};
