#pragma once

#include <QMetaObject>

class CFTComponent;
class CComponent;

// How the shared layer reaches the key-value wrappers of model components.
//
// The document layer installs its factory with CCEnvironment::setComponentFactory(); until it
// does (Lumorapeek, tests), the default factory answers nothing.
class CCComponentFactory
{
public:
    virtual ~CCComponentFactory() = default;

    // The meta-object of the wrapper class; callers ask it for class-level tables
    // (barcode types, text alignments). Null when there is no wrapper class.
    virtual const QMetaObject *compClass() const = 0;

    // The one wrapper of `component`, made on first request and kept in the factory's table;
    // not owned by the caller. Null when there is none.
    virtual CComponent *componentWithFTComponent(CFTComponent *component) = 0;
};

// The factory in use before the document layer installs its own: answers nothing.
class CCNullComponentFactory final : public CCComponentFactory
{
public:
    const QMetaObject *compClass() const override { return nullptr; }
    CComponent *componentWithFTComponent(CFTComponent *) override { return nullptr; }
};
