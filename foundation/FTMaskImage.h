#pragma once

class QImage;

// Turns a grey mask picture into an alpha mask in place: an 8-bit-per-sample picture without
// alpha (grey or RGB) becomes ARGB32 of the same pixel size, black, whose alpha is the first
// sample (grey level, or red) of each source pixel. Null pictures and pictures that already
// have alpha or another sample depth are left unchanged. Answers whether it converted.
bool convertMaskImage(QImage &image);
