#pragma once

#include <QString>

// Texts of a drive's sense data: the command's name (with a trailing blank; empty for an
// opcode without one), the sense key's name and the description of an ASC/ASCQ pair after the
// T10 table of additional sense codes (empty for a pair it does not hold).
QString LFCommandName(int opcode);
QString LFSenseKeyName(int key);
QString LFAdditionalSenseText(int asc, int ascq);
