#pragma once

#include "platform/KeyValueObject.h"
#include "platform/KeyValueObjectController.h"

// Holds the controller of the front main document window for the key paths that start at
// the application object: it answers the key "mainWCController" with an object controller
// whose content is that window controller (none while no document window is in front).
//
// The application's document controller owns one and answers "mainWCController" from it;
// until then it can itself be the application's delegate.
class CCMainWCHolder : public KeyValueObject
{
    Q_OBJECT
public:
    explicit CCMainWCHolder(QObject *parent = nullptr);

    KeyValueObjectController *mainWCController() { return &m_controller; }
    KeyValueObject *frontWindowController() const { return m_controller.content(); }
    // Called when a document window becomes main or the last one closes (null).
    void setFrontWindowController(KeyValueObject *windowController);

    QVariant valueForKey(const QString &key) const override;

    static const QString &mainWCControllerKey();

private:
    KeyValueObjectController m_controller;
};
