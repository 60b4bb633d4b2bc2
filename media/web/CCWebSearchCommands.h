#pragma once

#include "mainwindow/CCWindowCommands.h"

#include <QPointer>

class CCSearchInternetPanelController;
#include <QMessageBox>

// Insert > Image > Search on the Internet…: the window controller's key "searchInternet"
// (always applicable; writing it asks for keywords in a sheet on the window, and OK shows the
// clip-art pane and starts its web image search with them).
class CCWebSearchCommands : public CCWindowCommands
{
    Q_OBJECT
public:
    // Attaches the module to every window made from now on and answers the menu's key; also
    // gives the music import its artwork search.
    static void install();
    static CCWebSearchCommands *of(CCMainWindowController *controller);

    QStringList keys() const override;
    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;

    // Opens the keywords sheet (the one open, when it is).
    CCSearchInternetPanelController *openSearchSheet();
    // The clip-art pane shown, its browser searching the web for `text`.
    void searchInClipArtPane(const QString &text);

    // The note on the window that a full picture of a web result could not be downloaded (the
    // design keeps the result's small picture); null while none is shown.
    QMessageBox *downloadAlert() const { return m_downloadAlert; }

private:
    explicit CCWebSearchCommands(CCMainWindowController *controller);
    void pictureDownloadFailed(const void *picture, const QString &url, const QString &why);

    QPointer<CCSearchInternetPanelController> m_sheet;
    QPointer<QMessageBox> m_downloadAlert;
};
