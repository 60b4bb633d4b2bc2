#pragma once

#include "formats/CCDPaperFormat.h"

#include <QImage>
#include <QWidget>

#include <optional>

// What the paper preview reports to: the chooser's three text fields and its confirmation.
class CCDPaperPreviewClient
{
public:
    virtual ~CCDPaperPreviewClient() = default;
    virtual void setPaperNameText(const QString &text) = 0;
    virtual void setDesignTypeText(const QString &text) = 0;
    virtual void setPaperSizeText(const QString &text) = 0;
    // A double click on a label confirms the choice.
    virtual void confirmChoice() = 0;
};

// The picture of a paper's sheet: every label outlined with its fold lines, LightScribe
// labels as their rings, a direct-to-disc medium as its disc, the selected label highlighted.
// When selectable, a click on a label selects it and a double click confirms the chooser.
class CCDPaperPreview : public QWidget
{
    Q_OBJECT
public:
    explicit CCDPaperPreview(QWidget *parent = nullptr);

    void setDocumentType(int type) { m_docType = type; }
    int getDocumentType() const { return m_docType; }
    void setFormatForDirectPrinting(std::optional<CCDLabelFormat> label) { m_direct = std::move(label); }
    const CCDLabelFormat *getFormatForDirectPrinting() const { return m_direct ? &*m_direct : nullptr; }
    void setSelectable(bool s);
    bool isSelectable() const { return m_selectable; }
    CCDPaperFormatPtr paperFormat() const { return m_format; }
    int selectedLabelIndex() const { return m_selected; }
    const CCDLabelFormat *getSelectedLabel() const;
    void selectLabelAtIndex(int index);
    void setFormat(const CCDPaperFormatPtr &paper, CCDPaperPreviewClient *client, int labelIndex = -1);
    void drawPaper();

    // The picture shown, centred in the view.
    const QImage &picture() const { return m_picture; }
    // The outline of a label in view coordinates (for hit tests and tests).
    QPainterPath labelOutlineInView(int index) const;

    QSize sizeHint() const override { return QSize(260, 300); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct Geometry
    {
        double k = 0; // pixels per point
        QSize size;
    };
    Geometry geometry() const;
    QRectF labelRect(const CCDLabelFormat &label, double k) const;
    QPointF pictureOrigin() const;
    // The label under a point of the view; -1 between labels.
    int labelAt(const QPointF &point) const;
    void showTypeName();

    CCDPaperFormatPtr m_format;
    std::optional<CCDLabelFormat> m_direct;
    bool m_selectable = false;
    int m_docType = 3;
    int m_selected = 0;
    CCDPaperPreviewClient *m_client = nullptr;
    QImage m_picture;
};
