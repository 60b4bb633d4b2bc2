#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// What a disc printer shows the user: its progress window ("Print Progress": a caption, a status
// line, a bar and one button) and its questions. The printers call it on the main thread only;
// a question answers through `answered` (0 the default button, 1 the alternate), possibly later.
class CCDDiscPrintFeedback
{
public:
    enum Answer { Default = 0, Alternate = 1 };

    struct Question
    {
        QString title;
        QString text;
        QString defaultButton;
        QString alternateButton; // empty: a message with its one button
        bool informational = false;
    };

    virtual ~CCDDiscPrintFeedback() = default;

    virtual void showWindow(const QString &title) = 0;
    virtual void closeWindow() = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setStatus(const QString &status) = 0;
    // maximum 0: indeterminate (animating while `animating`).
    virtual void setBar(int maximum, int value, bool animating) = 0;
    virtual void setButton(const QString &title, bool enabled) = 0;
    virtual void ask(const Question &question, std::function<void(int answer)> answered) = 0;
    // Brings the question asked and not answered yet to the front.
    virtual void showQuestion() {}
    // The browser, for the software download page.
    virtual void openUrl(const QUrl &url) = 0;
};

// Shows nothing and answers every question with its alternate button (Cancel, No) where it has
// one: the printers' feedback until the program's windows are installed.
class CCDSilentDiscPrintFeedback : public CCDDiscPrintFeedback
{
public:
    void showWindow(const QString &) override {}
    void closeWindow() override {}
    void setCaption(const QString &) override {}
    void setStatus(const QString &) override {}
    void setBar(int, int, bool) override {}
    void setButton(const QString &, bool) override {}
    void ask(const Question &q, std::function<void(int)> answered) override
    {
        answered(q.alternateButton.isEmpty() ? Default : Alternate);
    }
    void openUrl(const QUrl &) override {}
};
