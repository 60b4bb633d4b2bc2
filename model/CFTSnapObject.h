#pragma once

// Everything that offers snap lines: components, layout guidelines and the view engine.
// "From" values are the lines of an object being moved; "To" values the lines other objects
// snap to. A null array asks only for the number of values.
class CFTSnapObject
{
public:
    virtual ~CFTSnapObject() = default;

    virtual int getXSnapArrayFrom(float *out) const = 0;
    virtual int getYSnapArrayFrom(float *out) const = 0;
    virtual int getXSnapArrayTo(float *out) const = 0;
    virtual int getYSnapArrayTo(float *out) const = 0;
    virtual float getMinSnapXFrom() const = 0;
    virtual float getMaxSnapXFrom() const = 0;
    virtual float getMinSnapYFrom() const = 0;
    virtual float getMaxSnapYFrom() const = 0;
    virtual float getMinSnapXTo() const = 0;
    virtual float getMaxSnapXTo() const = 0;
    virtual float getMinSnapYTo() const = 0;
    virtual float getMaxSnapYTo() const = 0;
};
