#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class KeyPathObserver;
class KeyValueArrayController;
class KeyValueObject;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWindow;

// The floating "Barcode Properties" window of a document window: the type pop-up, the data
// and the human-readable-text check box, bound to the barcodes selected in that window. Made
// once per document window and kept by it; startBarcodeProperties opens it, and it closes
// itself when the selection holds no barcode any more or another document window comes to
// the front. Typed data is kept only when the whole resulting value suits every selected
// barcode.
class CBarcodeProperties : public QWidget
{
    Q_OBJECT
public:
    // `windowController`: the document window's controller, whose "selectedComponentsController"
    // holds the selection; `documentWindow`: its window.
    CBarcodeProperties(KeyValueObject *windowController, QWidget *documentWindow);
    ~CBarcodeProperties() override;

    void startBarcodeProperties();
    void dialogClose();
    // The panel stays open while the selection holds a barcode.
    void selectionChanged();
    // Another window became active: close unless it is the document's, the panel's own or a
    // font or colour dialog.
    void documentChanged(QWindow *window);

    // The type list that the pop-up offers: {id, lname} entries.
    static QVariantList barcodeTypes();

    QComboBox *typePopUp() const { return m_barcodeTypePopUpButton; }
    QPlainTextEdit *dataView() const { return m_barcodeDataTextView; }
    QCheckBox *humanReadableCheckBox() const { return m_barcodeHaveHumanReadableText; }

    static const QString &selectionChangedNotification(); // "Change Selection Notification"

private:
    void showData();
    void dataEdited();
    bool observing() const { return m_observing; }

    QPointer<KeyValueObject> m_windowController;
    QPointer<QWidget> m_documentWindow;
    QPushButton *m_buttonClose;
    QLabel *m_barcodeTypeTitle;
    QComboBox *m_barcodeTypePopUpButton;
    QLabel *m_barcodeDataTitle;
    QPlainTextEdit *m_barcodeDataTextView;
    QCheckBox *m_barcodeHaveHumanReadableText;
    KeyValueArrayController *m_types;
    std::unique_ptr<KeyPathObserver> m_dataObserver;
    QString m_acceptedText;
    bool m_updatingText = false;
    bool m_observing = false;
    QMetaObject::Connection m_focusConnection;
};
