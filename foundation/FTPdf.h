#pragma once

#include <QByteArray>
#include <QSizeF>

#include <memory>

class QPainter;
struct FTPdfModuleApi;

// The first page of a PDF, read by the PDF module, which is loaded the first time a PDF is met
// (see pdf/FTPdfModuleApi.h). Without the module no PDF reads.
class FTPdfPage
{
public:
    // The page, or null when the data is no readable PDF with a page or the module is missing.
    static std::unique_ptr<FTPdfPage> open(const QByteArray &data);
    ~FTPdfPage();
    FTPdfPage(const FTPdfPage &) = delete;
    FTPdfPage &operator=(const FTPdfPage &) = delete;

    QSizeF size() const { return m_size; } // points
    // Draws the page at 72 dpi, from the painter's origin.
    void render(QPainter *painter) const;

private:
    FTPdfPage(const FTPdfModuleApi *api, void *handle, const QSizeF &size);
    const FTPdfModuleApi *m_api;
    void *m_handle;
    QSizeF m_size;
};

// The first page of a PDF as EPS on a paper of `paperSize` points; empty when that fails or
// the module is missing.
QByteArray FTPdfToEps(const QByteArray &pdf, const QSizeF &paperSize);
