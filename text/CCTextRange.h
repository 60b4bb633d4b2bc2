/*
 * A half-open span: location 3 with length 2 holds 3 and 4, and end() is 5.
 */
#pragma once

#include <QtGlobal>

// A range of characters (or glyphs: the engine maps one glyph to one character).
struct CCTextRange
{
    int location = 0;
    int length = 0;

    int end() const { return location + length; }
    bool isEmpty() const { return length <= 0; }
    bool contains(int i) const { return i >= location && i < end(); }
    // {0, 5} and {3, 4} give {3, 2}; the disjoint {0, 2} and {5, 3} give {5, 0}, empty at the
    // later start, never a negative length.
    CCTextRange intersected(const CCTextRange &o) const
    {
        const int s = qMax(location, o.location);
        const int e = qMin(end(), o.end());
        return e > s ? CCTextRange{s, e - s} : CCTextRange{s, 0};
    }
    friend bool operator==(const CCTextRange &a, const CCTextRange &b)
    {
        return a.location == b.location && a.length == b.length;
    }
    friend bool operator!=(const CCTextRange &a, const CCTextRange &b) { return !(a == b); }
};
