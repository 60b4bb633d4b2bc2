#pragma once

#include <cstdint>

// Disc geometry and grey conversion of a Labelflash label. Radii in millimetres, pitches and
// steps in micrometres.

// First sector of the label area: 0x30000 plus the sectors of the spiral between 24 mm and the
// inner radius. No unless inner < outer and both lie from 22 to 59 mm.
bool CalcStartSector(double innerMM, double outerMM, unsigned &sector);

// EFM frames per revolution, trunc(enc x 441000 / rev); no when rev or enc is not above 0 or the
// result does not fit.
bool CalcEFMframes(double rev, double enc, unsigned &frames);

// Radius step between sampled turns: the sled resolution divided by the divider when the sled
// moves in divided steps, else the resolution. The divider must not be 0.
double CalcFeedStepLength(double resolution, unsigned divider, bool microStep);

// Revolutions between the radii at the pitch, trunc((outer - inner) / pitch x 1000); 0 for a
// pitch not above 0.
int CalcTracks(double innerMM, double outerMM, double pitch);

// Gamma of the grey conversion for a pitch: trunc((1.5 - 0.5 ln pitch) x 100) / 100, never below 0.
double CalcGamma(double pitch);

// Grey of a colour, trunc(0.299 red + 0.587 green + 0.114 blue).
uint8_t CalcMonoTone(uint8_t red, uint8_t green, uint8_t blue);

// trunc((v / 255) ^ gamma x 255).
uint8_t GammaCorrection(uint8_t value, double gamma);
