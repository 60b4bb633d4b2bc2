#pragma once

#include <QLineEdit>

class CCSearchFieldCell;

// The search field of the picture browsers and the music import: a rounded field drawn from
// pictures with a mode menu behind the magnifier (Collection or Internet), a grey placeholder
// naming the mode, a progress bar painted into the field while a search runs and a stop button
// in the right cap. In simple mode there is no menu and the field searches as the user types.
//
// The owner connects to searchText() / searchInternet() (sent on Return, and on every edit in
// simple mode) and stopSearch() (the stop button), and feeds the progress with setDoubleValue().
class CCSearchField : public QLineEdit
{
    Q_OBJECT

public:
    explicit CCSearchField(QWidget *parent = nullptr);
    ~CCSearchField() override;

    CCSearchFieldCell *searchCell() const { return m_cell; }

    bool drawsFocusRing() const;
    void setDrawsFocusRing(bool flag);
    double minValue() const;
    void setMinValue(double value);
    double maxValue() const;
    void setMaxValue(double value);
    // The progress position: 0 (the minimum) while no search runs.
    double doubleValue() const;
    void setDoubleValue(double value);
    QString emptyString() const;
    void setEmptyString(const QString &placeholder);

    bool performsIncrementalSearch() const { return m_performsIncrementalSearch; }
    bool clearButtonPressed() const { return m_clearButtonPressed; }

    // Whether the placeholder shows: the field is empty and not being edited, and its window
    // is not an active window in which nothing has the focus.
    bool showsPlaceholder() const;

    // Runs the search of the present mode, as choosing a mode does.
    void performClick();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void searchText(CCSearchField *field);
    void searchInternet(CCSearchField *field);
    void stopSearch(CCSearchField *field);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class CCSearchFieldCell;
    void updateTextMargins();
    void textDidChange(const QString &text);

    CCSearchFieldCell *m_cell;
    QFont m_measureFont;
    bool m_clearButtonPressed = false;
    bool m_performsIncrementalSearch = true;
    int m_width = 0;
};
