#pragma once

#include <QByteArray>
#include <QImage>

// What the CMYK module (lumora-cmyk.so, built from this folder) offers the export: an opaque
// RGB32 picture converted with lcms2 from sRGB to a CMYK profile and written as TIFF (libtiff)
// or JPEG (libjpeg) with the profile embedded, so that only the module links lcms2 and libtiff
// and a launch does not load them. The document library loads the module the first time a CMYK
// file is written (document/CCExportEncoding.cpp). Each answers empty bytes on failure (a
// profile lcms2 cannot read included).

struct CCCmykModuleApi
{
    int version;
    QByteArray (*tiff)(const QImage &opaqueRgb32, double dpi, const QByteArray &profile, bool lzw);
    QByteArray (*jpeg)(const QImage &opaqueRgb32, double dpi, const QByteArray &profile, int quality);
};

constexpr int kCCCmykModuleVersion = 1;

extern "C" const CCCmykModuleApi *lumoraCmykModule();
