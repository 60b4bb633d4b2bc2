#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// The application object. An exception that escapes an event handler is caught here, logged
// and told to the user, and the program goes on; only with the bundle's "FTCrashWhenException"
// set to YES does it end. A marker file tells the next launch that this one did not end
// normally (it is removed when the application quits in order).
class CCApplication : public QApplication
{
    Q_OBJECT
public:
    CCApplication(int &argc, char **argv);
    ~CCApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
    // Delivers an event through `deliver`, catching what it throws (notify's guard: every event
    // of the program goes through it, without a std::function of its own).
    template<class Deliver>
    static bool deliverGuarded(Deliver &&deliver)
    {
        try {
            return deliver();
        } catch (const std::exception &e) {
            failedDelivery(QString::fromUtf8(e.what()));
        } catch (...) {
            failedDelivery(QStringLiteral("unknown exception"));
        }
        return false;
    }

    // Reports an exception that reached the event loop: logs it and tells the user (later,
    // from the event loop). Answers whether the program must end ("FTCrashWhenException").
    static bool reportException(const QString &what);
    // Whether an exception ends the program: the bundle's "FTCrashWhenException" (tests set it).
    static bool crashWhenException();
    static void setCrashWhenException(bool crash);
    // How the user is told; tests replace it (an empty one puts the message box back).
    using Teller = std::function<void(const QString &message)>;
    static void setExceptionTeller(Teller teller);

    // The crash marker: one for each running instance ("running-<process tag>" in the data
    // folder), its writing and removal. The terminate and fatal-signal handlers leave it in place.
    // A launch crashed when its marker is left and its process no longer runs; the markers of
    // other instances that still run are theirs, never taken for a crash nor removed.
    static QString crashMarkerPath();
    static QStringList crashedMarkers();
    static bool previousLaunchCrashed();
    // Removes the markers of crashed launches once their recovery has been offered.
    static void forgetCrashes(const QStringList &markers);
    static void writeCrashMarker();
    static void removeCrashMarker();
    static void installCrashHandlers();

private:
    // Reports what a delivery threw; ends the program where an exception must.
    static void failedDelivery(const QString &what);
};
