#pragma once

#include "import/core/CCDFormatTokens.h"

#include <QTextEdit>

// A small editable text in which data-field tags (and the four separators) are runs of one
// "FTTextTag" value, drawn as blue labels, that editing treats as whole units: Backspace and
// Delete remove a tag at once, a click into a tag selects it, and a selection touching a tag
// grows over it. Field tokens dropped from this program's own field lists are appended; drops
// from elsewhere are refused.
class CCDDropAcceptTextField : public QTextEdit
{
    Q_OBJECT
public:
    explicit CCDDropAcceptTextField(QWidget *parent = nullptr);

    // Appends a field's tag (or a separator's) at the end.
    void appendTextTag(int tag);
    // The content as tokens, and the reverse (replacing the content).
    QList<CCDFormatToken> tokens() const;
    void setTokens(const QList<CCDFormatToken> &tokens);
    // The tag range [start, end) around a position, or {-1, -1} for plain text.
    std::pair<int, int> tagRangeAt(int position) const;

Q_SIGNALS:
    // The content changed through an edit, a drop or an appended tag.
    void dropFieldChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void insertToken(QTextCursor &cursor, const CCDFormatToken &token);
    void resetTypingAttributes();
    void snapSelection();
};
