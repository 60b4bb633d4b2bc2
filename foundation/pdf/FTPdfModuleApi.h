#pragma once

#include <QByteArray>
#include <QSizeF>

class QPainter;

// What the PDF module (lumora-pdf.so, built from this folder) offers the program: Poppler's
// reading, drawing and PostScript writing behind plain functions, so that only the module
// links Poppler and a launch does not load and relocate it with its security libraries.
struct FTPdfModuleApi
{
    int version;
    // The first page of a PDF: a handle and its size in points, or null when the data is no
    // readable, unlocked PDF with a page.
    void *(*open)(const QByteArray &data, QSizeF *pageSize);
    // Draws the page at 72 dpi into the painter with Poppler's QPainter back end.
    void (*render)(void *page, QPainter *painter);
    void (*close)(void *page);
    // The first page as EPS on a paper of the given size in points; empty when it fails.
    QByteArray (*toEps)(const QByteArray &pdf, const QSizeF &paperSize);
};

constexpr int kFTPdfModuleVersion = 1;

extern "C" const FTPdfModuleApi *lumoraPdfModule();
